// Resource images: whole side files in memory, or only the path of a streamed one.
#include "Runtime/Serialization/ResourceImage.h"

#include <cstring>

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

const char* GetResourceImageExtension(ResourceImageKind kind)
{
    static const char* const kExtensions[kResourceImageKindCount] = {"resG", "res", "resS"};
    return kind >= 0 && kind < kResourceImageKindCount ? kExtensions[kind] : "";
}

ResourceImage::ResourceImage(const std::string& path, bool streamed)
    : m_Data(nullptr)
    , m_Size(0)
{
    if (streamed)
    {
        m_Path = path;
        return;
    }
    int length = GetFileLength(path);
    m_Size = length > 0 ? static_cast<size_t>(length) : 0;
    m_Data = NORVA_MALLOC_ALIGNED(kMemResource, m_Size > 0 ? m_Size : 1, 16);
    // A short read leaves zeros, never stale memory.
    std::memset(m_Data, 0, m_Size);
    if (!ReadFileIntoBuffer(path, m_Data, m_Size))
        ErrorString("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage() { NORVA_FREE(kMemResource, m_Data); }
