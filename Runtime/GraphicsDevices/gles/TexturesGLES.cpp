/*
 * Takes pixels in an engine format and hands them to OpenGL ES 2.0, level by level.
 * ChooseUploadFormatGLES2 decides, from the capability flags, whether a format goes up as it is,
 * is converted or is decompressed; the full uploads then pass each level through PrepareLevel and
 * UploadLevel. They bind the texture on unit 0 after making sure it has a GL name, and finish by
 * entering their byte total in a table guarded by a mutex, which the record functions share.
 * Capability detection has to run before the first upload, because the format choice reads its
 * flags. Read-back goes the other way, from the framebuffer into an image.
 */
#include "Runtime/GraphicsDevices/gles/TexturesGLES.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

#include <GLES2/gl2ext.h>

namespace
{
// GL format, its sRGB variant, GL type and fallback format, by texture format.
struct FormatRowGLES2
{
    // Zero or a negative value means GL has no form for the format; ChooseUploadFormatGLES2 then
    // turns to the fallback.
    int glFormat;
    // A -1 here makes an sRGB upload fail in UploadLevel even when the linear form exists, as with
    // PVRTC, ETC1 and ATC.
    int srgbFormat;
    int type;
    // Zero stands for no special choice, and ChooseUploadFormatGLES2 then takes RGBA32. Format 8,
    // for example, falls back to 3, while format 12 has 0 here and becomes RGBA32.
    int fallback;
};

FormatRowGLES2 FormatRow(int format)
{
    switch (format)
    {
    case 1:
        return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    case 2:
        return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case 3:
        return {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0};
    case 4:
        return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0};
    case 5:
        return {-1, -1, -1, 4};
    case 6:
        return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, 4};
    case 7:
        return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    case 8:
        return {-1, -1, -1, 3};
    case 9:
        return {-1, -1, -1, 1};
    case 10:
        return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0x8C4C, -1, 0}; // GL_COMPRESSED_SRGB_S3TC_DXT1_EXT
    case 11:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0x8C4E, -1, 0}; // GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT
    case 12:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0x8C4F, -1, 0}; // GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT
    case 13:
        return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case 14:
        return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
    case 30:
        return {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1, 0};
    case 31:
        return {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1, 0};
    case 32:
        return {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1, 0};
    case 33:
        return {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1, 0};
    case 34:
        return {GL_ETC1_RGB8_OES, -1, -1, 0};
    case 35:
        return {GL_ATC_RGB_AMD, -1, -1, 0};
    case 36:
        return {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, -1, -1, 0};
    default:
        if (format >= 15 && format <= 29)
            return {-1, -1, -1, 0};
        return {0, 0, 0, 0};
    }
}

bool IsCompressedGLES2(int format)
{
    // Formats 38 to 59 count as compressed although FormatRow has no GL value for them, so they
    // end up being decompressed rather than converted as plain pixels.
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

// Guards both the table and the total below. The two change together under it, so the total stays
// equal to the sum of the table's entries.
std::mutex s_MemoryLock;
std::unordered_map<TextureID, int> s_TextureMemory;
// Held in 64 bits because the sum over many textures can pass the range of the int used for a
// single texture.
int64_t s_TotalTextureMemory = 0;

void BindOnUnit0(TextureID texture, int dimension)
{
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
}

// Converts or decompresses one level into scratch, when the upload format asks it;
// returns the pixels to hand to GL.
const uint8_t* PrepareLevel(const UploadFormatGLES2& upload, int sourceFormat, const uint8_t* data, int width, int height,
                            int level, std::vector<uint8_t>& scratch, bool swapDXT)
{
    if (upload.decompress)
    {
        // Block formats store at least one whole 4x4 block, so a 2x1 level still holds the data of
        // a 4x4 image and has to be decoded at that size.
        const int paddedW = std::max(width, 4), paddedH = std::max(height, 4);
        // The buffer is reused from level to level. Filling it with zeros removes the previous
        // level's pixels, so a failed decode, which is reported but does not stop the upload,
        // cannot show them again.
        scratch.assign(size_t(GetTextureLevelSize(paddedW, paddedH, upload.format)), 0);
        if (!DecompressTextureImage(sourceFormat, paddedW, paddedH, data, paddedW, paddedH, scratch.data()))
            ErrorString(FormatString("Decompressing level %d failed!", level));
        if (swapDXT && (sourceFormat == kTexFormatDXT3 || sourceFormat == kTexFormatDXT5))
        {
            PrintConsole("swapping DXT channels\n");
            for (size_t i = 0; i + 3 < scratch.size(); i += 4)
                std::reverse(scratch.begin() + long(i), scratch.begin() + long(i) + 4);
        }
        // The level's pixels are the top-left of the padded image: keep the level's rows only.
        if (paddedW != width)
            for (int y = 1; y < height; ++y)
                std::memmove(scratch.data() + size_t(y) * size_t(width) * 4, scratch.data() + size_t(y) * size_t(paddedW) * 4,
                             size_t(width) * 4);
        // Rows are tightly packed by now, as glTexImage2D expects with an unpack alignment of 1.
        // For a level 3 wide, row 1 has moved from byte 16 to byte 12; source and target overlap
        // there, hence memmove, and going from the top down keeps later rows intact until they are
        // read. Row 0 is already in place.
        return scratch.data();
    }
    // Plain conversion between uncompressed layouts. Unlike the branch above it needs no padding,
    // since each pixel stands alone.
    if (upload.format != sourceFormat)
    {
        scratch.resize(size_t(GetTextureLevelSize(width, height, upload.format)));
        ImageReference src, dst;
        InitImageReference(src, width, height, GetRowBytesFromWidthAndFormat(width, sourceFormat), sourceFormat,
                           const_cast<uint8_t*>(data));
        InitImageReference(dst, width, height, GetRowBytesFromWidthAndFormat(width, upload.format), upload.format,
                           scratch.data());
        if (!BlitImage(dst, src))
            ErrorString(FormatString("Converting texture format %d to %d failed!", sourceFormat, upload.format));
        return scratch.data();
    }
    // No copy is made here, so the result points into the caller's data, while the other branches
    // return scratch, whose content lasts only until the next call.
    return data;
}

// One level to GL; false (reported) when the format has no GL form.
bool UploadLevel(GLenum target, int level, const UploadFormatGLES2& upload, bool srgb, int width, int height,
                 const uint8_t* pixels)
{
    if (upload.compressed)
    {
        int internal = 0;
        const int size = GetCompressedUploadInfoGLES2(upload.format, srgb, width, height, internal);
        // Reached when sRGB is asked of a compressed format without an sRGB variant: the row's -1
        // comes back as the internal format.
        if (internal <= 0)
        {
            ErrorString(FormatString("Format not supported: %u!", unsigned(upload.format)));
            return false;
        }
        GLES_CALL(glCompressedTexImage2D(target, level, GLenum(internal), width, height, 0, size, pixels));
        return true;
    }
    GLenum format = 0, type = 0, internal = 0;
    if (!GetPlainUploadInfoGLES2(upload.format, srgb, format, type, internal))
    {
        ErrorString(FormatString("Format not supported: %u!", unsigned(upload.format)));
        return false;
    }
    GLES_CALL(glTexImage2D(target, level, GLint(internal), width, height, 0, format, type, pixels));
    return true;
}
}

// Reads the extension string, version string and Adreno flag in caps, so those must be filled in
// first. The formatSupported entries set here decide between native upload and fallback for each
// later texture.
void DetectTextureCapabilitiesGLES2(GfxCapabilitiesGLES& caps)
{
    const std::string& ext = caps.extensions;
    caps.hasAnisotropicFiltering = HasGLExtension(ext, "GL_EXT_texture_filter_anisotropic");
    caps.maxAnisotropy = 1;
    if (caps.hasAnisotropicFiltering)
    {
        // Starts at 1 so that a failed query, which leaves the variable untouched, still gives a
        // valid anisotropy.
        GLfloat value = 1.0f;
        GLES_CALL(glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value));
        caps.maxAnisotropy = std::max(1, int(value));
    }
    caps.hasTextureMaxLevel = HasGLExtension(ext, "GL_APPLE_texture_max_level");
    caps.hasSRGB = HasGLExtension(ext, "GL_EXT_sRGB") && HasGLExtension(ext, "GL_NV_sRGB_formats");
    caps.finishBeforeTextureReupload = caps.isAdreno && caps.versionString.find("OpenGL ES 2") != std::string::npos;
    for (int f : {1, 2, 3, 4, 6, 7, 13})
        caps.formatSupported[f] = true;
    // Drivers announce BGRA under different names, and one of the three is enough.
    caps.formatSupported[14] = HasGLExtension(ext, "GL_APPLE_texture_format_BGRA8888") ||
                               HasGLExtension(ext, "GL_EXT_texture_format_BGRA8888") ||
                               HasGLExtension(ext, "GL_IMG_texture_format_BGRA8888");
    const bool s3tc = HasGLExtension(ext, "GL_EXT_texture_compression_s3tc");
    // The general S3TC extension covers all three DXT formats, but some drivers offer them one by
    // one under separate names.
    caps.formatSupported[10] = s3tc || HasGLExtension(ext, "GL_EXT_texture_compression_dxt1");
    caps.formatSupported[11] = s3tc || HasGLExtension(ext, "GL_CHROMIUM_texture_compression_dxt3") ||
                               HasGLExtension(ext, "GL_ANGLE_texture_compression_dxt3");
    caps.formatSupported[12] = s3tc || HasGLExtension(ext, "GL_CHROMIUM_texture_compression_dxt5") ||
                               HasGLExtension(ext, "GL_ANGLE_texture_compression_dxt5");
    const bool pvrtc = HasGLExtension(ext, "GL_IMG_texture_compression_pvrtc");
    for (int f = 30; f <= 33; ++f)
        caps.formatSupported[f] = pvrtc;
    caps.formatSupported[34] = HasGLExtension(ext, "GL_OES_compressed_ETC1_RGB8_texture");
    caps.formatSupported[35] = caps.formatSupported[36] =
        HasGLExtension(ext, "GL_AMD_compressed_ATC_texture") || HasGLExtension(ext, "GL_ATI_texture_compression_atitc");
}

// Returns the format GL will receive and how to get there. If the result is not compressed and its
// format differs from the source, PrepareLevel converts; if decompress is set, it decodes first.
// The compressed flag describes the upload and not the source, so it is cleared once decoding is
// chosen.
UploadFormatGLES2 ChooseUploadFormatGLES2(int format)
{
    UploadFormatGLES2 result{format, IsCompressedGLES2(format), false};
    const FormatRowGLES2 row = FormatRow(format);
    // The range tests stand before the array access, so a negative or too large format cannot
    // index formatSupported and simply takes the fallback.
    const bool native =
        row.glFormat > 0 && format >= 0 && format < kTexFormatCount && GetGLESCapabilities().formatSupported[format];
    if (native)
        return result;
    result.format = row.fallback > 0 ? row.fallback : kTexFormatRGBA32;
    if (result.compressed)
    {
        // Compressed rows carry no fallback of their own, so the target is RGBA32 at this point
        // and UploadLevel must take its plain path.
        result.compressed = false;
        result.decompress = true;
        if (format >= 30 && format <= 33)
            PrintConsole("WARNING: PVRTC texture format is not supported, decompressing texture\n");
        else if (format >= 10 && format <= 12)
            PrintConsole("WARNING: DXT texture format is not supported, decompressing texture\n");
        else if (format == 34)
            PrintConsole("WARNING: ETC texture format is not supported, decompressing texture\n");
        else if (format == 35 || format == 36)
            PrintConsole("WARNING: ATC texture format is not supported, decompressing texture\n");
    }
    return result;
}

// The returned size is passed on to glCompressedTexImage2D, which rejects a size that does not fit
// the format. internalFormat may come back as zero or negative, and the caller has to test it
// before use.
int GetCompressedUploadInfoGLES2(int uploadFormat, bool srgb, int width, int height, int& internalFormat)
{
    const FormatRowGLES2 row = FormatRow(uploadFormat);
    internalFormat = srgb ? row.srgbFormat : row.glFormat;
    // Rounds up to whole 4x4 blocks. A 5x5 level has 2 by 2 blocks, which is 32 bytes at 8 bytes a
    // block and 64 at 16.
    const int bw = (width + 3) / 4, bh = (height + 3) / 4;
    switch (uploadFormat)
    {
    case 10:
    case 35:
    case 34:
        return bw * bh * 8;
    case 11:
    case 12:
    case 36:
        return bw * bh * 16;
    case 30:
    case 31:
        // PVRTC has a minimum size: at 2 bits a pixel the data covers at least 16x8 pixels. A 4x4
        // level therefore takes 16 * 2 * 8 / 8 = 32 bytes. The 4-bit case below uses 8x8 as its
        // minimum and also gives 32.
        return (std::max(width, 16) * 2 * std::max(height, 8) + 7) / 8;
    case 32:
    case 33:
        return (std::max(width, 8) * 4 * std::max(height, 8) + 7) / 8;
    default:
        return GetTextureLevelSize(width, height, uploadFormat);
    }
}

// The three outputs are written only on success; on false they keep whatever the caller put in
// them.
bool GetPlainUploadInfoGLES2(int uploadFormat, bool srgb, unsigned& glFormat, unsigned& glType, unsigned& internalFormat)
{
    const FormatRowGLES2 row = FormatRow(uploadFormat);
    const int format = srgb ? row.srgbFormat : row.glFormat;
    if (format <= 0)
        return false;
    glFormat = unsigned(format);
    glType = unsigned(row.type);
    // GLES 2 normally wants the same value for format and internal format. BGRA32 departs from
    // that: the texture is stored as GL_RGBA and only the client format tells the byte order.
    internalFormat = uploadFormat == kTexFormatBGRA32 ? GL_RGBA : glFormat;
    return true;
}

// Zero from the device means that no GL texture exists yet. The full uploads call this before
// BindOnUnit0, so that the bind has a registered name to work with.
unsigned FindOrCreateGLTextureName(TextureID texture)
{
    GfxDevice& device = GetRealGfxDevice();
    GLuint name = GLuint(device.GetNativeTextureID(texture));
    if (name == 0)
    {
        GLES_CALL(glGenTextures(1, &name));
        device.UpdateExternalTexture(texture, name);
    }
    return name;
}

void RecordTextureMemory(TextureID texture, int bytes)
{
    std::lock_guard<std::mutex> lock(s_MemoryLock);
    int& recorded = s_TextureMemory[texture];
    // Adds only the difference, so recording again replaces the old value. Going from 100 to 160
    // bytes raises the total by 60; a new ID starts from the 0 that operator[] inserts.
    s_TotalTextureMemory += int64_t(bytes) - recorded;
    recorded = bytes;
}

int GetRecordedTextureMemory(TextureID texture)
{
    std::lock_guard<std::mutex> lock(s_MemoryLock);
    auto found = s_TextureMemory.find(texture);
    return found != s_TextureMemory.end() ? found->second : 0;
}

void ForgetRecordedTextureMemory(TextureID texture)
{
    std::lock_guard<std::mutex> lock(s_MemoryLock);
    auto found = s_TextureMemory.find(texture);
    if (found == s_TextureMemory.end())
        return;
    s_TotalTextureMemory -= found->second;
    s_TextureMemory.erase(found);
}

int64_t GetTotalTextureMemory()
{
    std::lock_guard<std::mutex> lock(s_MemoryLock);
    return s_TotalTextureMemory;
}

// Expects the mip chain tightly packed in the source format, largest level first. The old memory
// record is dropped at the start and the new one written at the end, so a query in between returns
// 0.
void UploadTexture2DGLES2(TextureID texture, int dimension, const uint8_t* data, int width, int height, int format, int mipCount,
                          int skipMipLevels, int colorSpace)
{
    if (dimension != 2)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", dimension));
        return;
    }
    const UploadFormatGLES2 upload = ChooseUploadFormatGLES2(format);
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    ForgetRecordedTextureMemory(texture);
    FindOrCreateGLTextureName(texture);
    BindOnUnit0(texture, 2);
    // GL assumes rows padded to 4 bytes by default. With that setting a 5-pixel row of one-byte
    // texels would be read as 8 bytes, and each following row would be shifted.
    GLES_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    if (caps.hasTextureMaxLevel)
        GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, mipCount - 1));
    if (mipCount < 1)
    {
        RecordTextureMemory(texture, 0);
        return;
    }
    // Capped so that the smallest level is uploaded even if more levels are to be skipped than
    // exist.
    const int skip = std::min(mipCount - 1, skipMipLevels);
    std::vector<uint8_t> scratch;
    int recorded = 0, oversized = 0;
    int w = width, h = height;
    for (int i = 0; i < mipCount; ++i)
    {
        // Measured in the source format because it advances data, whatever format is uploaded.
        // This has to happen for skipped and oversized levels too, or the next level would be read
        // from the wrong place.
        const int levelSize = GetTextureLevelSize(w, h, format);
        if (i >= skip)
        {
            // Levels too large for the driver are left out and the rest move up. With a limit of
            // 2048 and nothing skipped, a 4096 base raises oversized to 1, and the 2048 level, i =
            // 1, becomes GL level 0.
            if (w > caps.maxTextureSize || h > caps.maxTextureSize)
                ++oversized;
            else
            {
                const uint8_t* pixels = PrepareLevel(upload, format, data, w, h, i, scratch, true);
                if (!UploadLevel(GL_TEXTURE_2D, i - skip - oversized, upload, srgb, w, h, pixels))
                    break;
            }
        }
        recorded += levelSize;
        data += levelSize;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    RecordTextureMemory(texture, recorded);
}

// Replaces a rectangle inside one level. A texture without a GL name is left alone, since there is
// no storage to write into. The memory record stays as it is because the storage does not change
// size.
void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                 int format, int colorSpace)
{
    const UploadFormatGLES2 upload = ChooseUploadFormatGLES2(format);
    if (GetRealGfxDevice().GetNativeTextureID(texture) == 0)
        return;
    BindOnUnit0(texture, 2);
    GLES_CALL(glActiveTexture(GL_TEXTURE0));
    GLES_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    std::vector<uint8_t> scratch;
    const uint8_t* pixels = data;
    if (upload.format != format && !upload.decompress)
        pixels = PrepareLevel(upload, format, data, width, height, mipLevel, scratch, false);
    // Taken from the upload format, not the source format: GLES 2 requires the format of a partial
    // update to match the one the level was created with, including its sRGB variant.
    const FormatRowGLES2 row = FormatRow(upload.format);
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    GLES_CALL(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(srgb ? row.srgbFormat : row.glFormat),
                              GLenum(row.type), pixels));
}

// The format comes before the size here, while UploadTextureCubeGLES3 takes the size first. Both
// are plain ints, so the compiler will not notice a swap.
void UploadTextureCubeGLES2(TextureID texture, const uint8_t* data, int faceDataSize, int format, int size, int mipCount,
                            int colorSpace)
{
    static const GLenum kFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                     GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                     GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    const UploadFormatGLES2 upload = ChooseUploadFormatGLES2(format);
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    ForgetRecordedTextureMemory(texture);
    FindOrCreateGLTextureName(texture);
    BindOnUnit0(texture, 4);
    GLES_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    std::vector<uint8_t> scratch;
    int recorded = 0;
    for (int face = 0; face < 6; ++face)
    {
        // Each face brings its own full mip chain, and faces start faceDataSize bytes apart in the
        // order of kFaces.
        const uint8_t* levelData = data + size_t(face) * size_t(faceDataSize);
        int edge = size;
        for (int level = 0; level < mipCount; ++level)
        {
            const int levelSize = GetTextureLevelSize(edge, edge, format);
            const uint8_t* pixels = PrepareLevel(upload, format, levelData, edge, edge, level, scratch, false);
            UploadLevel(kFaces[face], level, upload, srgb, edge, edge, pixels);
            recorded += levelSize;
            levelData += levelSize;
            edge = std::max(1, edge / 2);
        }
    }
    RecordTextureMemory(texture, recorded);
}

// Returns false without touching the image if its format is not one of those below, it has no
// pixels, or the rectangle does not fit inside it at destX, destY.
bool ReadbackImageGLES2(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    GLint framebuffer = 0;
    GLES_CALL(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer));
    // Stops GL from padding rows to 4 bytes: a row of three RGB pixels is 9 bytes and would
    // otherwise take 12.
    GLES_CALL(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    const int bpp = image.format == 1                        ? 1
                    : image.format == 3                      ? 3
                    : image.format == 4 || image.format == 5 ? 4
                    : image.format == 7                      ? 2
                                                             : 0;
    bool done = false;
    if (bpp != 0 && image.pixels != nullptr && destX >= 0 && destY >= 0 && destX + width <= image.width &&
        destY + height <= image.height)
    {
        // With 64 bytes a row and 4 bytes a pixel, destX 3 and destY 2 give 2 * 64 + 3 * 4 = 140
        // bytes from the start.
        uint8_t* destination = image.pixels + size_t(destY) * size_t(image.rowBytes) + size_t(destX) * size_t(bpp);
        GLint readFormat = 0, readType = 0;
        GLES_CALL(glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat));
        GLES_CALL(glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType));
        const FormatRowGLES2 row = FormatRow(image.format);
        // Direct reading needs the driver's preferred format and type to equal the image's. It
        // also needs the full image width, because GL writes rows one after another and could not
        // leave gaps beside a narrower rectangle. Format 5 has no GL format and so goes through
        // the conversion below.
        if (readFormat == row.glFormat && readType == row.type && width == image.width)
            GLES_CALL(glReadPixels(x, y, width, height, GLenum(readFormat), GLenum(readType), destination));
        else
        {
            // RGBA bytes are a combination GLES accepts for ordinary colour buffers, so this
            // detour serves the other cases. The blit then converts and, through the image's own
            // row size, places each row where it belongs.
            std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
            GLES_CALL(glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()));
            ImageReference src, dst;
            InitImageReference(src, width, height, width * 4, kTexFormatRGBA32, rgba.data());
            InitImageReference(dst, width, height, image.rowBytes, image.format, destination);
            BlitImage(dst, src);
        }
        done = true;
    }
    GLES_CALL(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer)));
    return done;
}
