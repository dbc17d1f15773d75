/*
 * Saves linked programs to disk and restores them, with the driver deciding whether a stored
 * binary still links. Set-up checks the driver and settles the folder path, which the other
 * functions share: while it is empty, loading, storing and clearing do nothing. A file name is
 * hashed from the variant and both texts, so changed texts lead to a different file. Storing
 * writes the driver's format number followed by the binary, and loading expects that same layout.
 */
#include "Runtime/GraphicsDevices/gles/ProgramBinaryCacheGLES.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/MurmurHash.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
std::string s_Folder;

typedef void (*GetProgramBinaryFn)(GLuint, GLsizei, GLsizei*, GLenum*, void*);
typedef void (*ProgramBinaryFn)(GLuint, GLenum, const void*, GLint);
}

bool SetUpProgramBinaryCache(const GfxCapabilitiesGLES& caps)
{
    if (caps.rendererString.find("Immersion") != std::string::npos || caps.rendererString.find("GC1000") != std::string::npos)
        return false;
    const GLESEntryPoints& entry = GetGLESEntryPoints();
    if (entry.glGetProgramBinary == nullptr || entry.glProgramBinary == nullptr)
        return false;
    // Starts at 0, so a failed query counts as no formats. A driver can have the entry points and
    // still offer none.
    GLint formats = 0;
    GLES_CALL(glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats));
    if (formats < 1)
        return false;
    // Without a cache folder the files would land at the file-system root.
    const std::string caches = GetTemporaryCachePath();
    if (caches.empty())
    {
        s_Folder.clear();
        return false;
    }
    s_Folder = caches + "/NorvaShaderCache/";
    if (!IsDirectoryCreated(s_Folder))
        CreateDirectoryWithParents(s_Folder);
    return true;
}

void ClearProgramBinaryCache()
{
    if (s_Folder.empty())
        return;
    // Deleting takes the folder along, so it is made again for the next store.
    DeleteFileOrDirectory(s_Folder);
    CreateDirectoryWithParents(s_Folder);
}

const std::string& GetProgramBinaryCacheFolder() { return s_Folder; }

std::string GetProgramBinaryFileName(int variant, const std::string& vertexText, const std::string& fragmentText)
{
    std::string key = std::to_string(variant);
    // The zero bytes keep the parts apart: without them, variant 1 with text "2x" and variant 12
    // with text "x" would give the same key.
    key += '\0';
    key += vertexText;
    key += '\0';
    key += fragmentText;
    // Hashing the key with two seeds gives 128 bits. Both halves are zero-padded to 16 digits, so
    // the name has a fixed length and the array needs one more byte for the terminator.
    const uint64_t a = ComputeMurmurHash64(key.data(), int(key.size()), 0x6e6f727661ull);
    const uint64_t b = ComputeMurmurHash64(key.data(), int(key.size()), 0x736861646572ull);
    char name[33];
    std::snprintf(name, sizeof(name), "%016llx%016llx", static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    return name;
}

bool LoadProgramBinary(unsigned program, const std::string& fileName)
{
    if (s_Folder.empty())
        return false;
    std::string bytes;
    // A usable file has at least one byte after the 4-byte format, and the remainder must fit the
    // GLint that carries its length.
    if (!ReadWholeFileToString(bytes, s_Folder + fileName) || bytes.size() <= 4 || bytes.size() - 4 > size_t(INT32_MAX))
        return false;
    GLenum format = 0;
    std::memcpy(&format, bytes.data(), 4);
    auto programBinary = reinterpret_cast<ProgramBinaryFn>(GetGLESEntryPoints().glProgramBinary);
    GLES_CALL(programBinary(program, format, bytes.data() + 4, GLint(bytes.size() - 4)));
    // A driver may refuse a binary it wrote earlier, for example after an update, so the link
    // status decides the result.
    GLint linked = 0;
    GLES_CALL(glGetProgramiv(program, GL_LINK_STATUS, &linked));
    // A rejected binary leaves an error behind; the compile path starts clean.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    return linked != 0;
}

void StoreProgramBinary(unsigned program, const std::string& fileName)
{
    if (s_Folder.empty())
        return;
    GLint length = 0;
    GLES_CALL(glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &length));
    if (length <= 0)
        return;
    // The first four bytes are for the format: a 1000-byte binary makes a 1004-byte file.
    std::vector<uint8_t> buffer(size_t(length) + 4);
    GLenum format = 0;
    auto getProgramBinary = reinterpret_cast<GetProgramBinaryFn>(GetGLESEntryPoints().glGetProgramBinary);
    GLES_CALL(getProgramBinary(program, length, nullptr, &format, buffer.data() + 4));
    std::memcpy(buffer.data(), &format, 4);
    WriteBufferToFile(buffer.data(), buffer.size(), s_Folder + fileName);
}
