/*
 * Uploads 2D, cube and 3D textures, and parts of 2D ones, to OpenGL ES 3. GetFormatRowGLES3
 * classes each format as plain, converted, compressed or unusable; for 2D and cube textures
 * PlanUpload turns that into a plan and Upload picks one of four level uploaders, while 3D and
 * partial uploads branch on the row themselves. The full uploads bind the texture first, then send
 * the levels, set the highest level and the channel swizzle on the bound texture, and record the
 * byte total in the table shared with the GLES 2 code.
 */
#include "Runtime/GraphicsDevices/gles/TexturesGLES3.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/TexturesGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
// Compressed internal formats of extensions, by their registered values.
const unsigned kDXT1 = 0x83F0, kDXT3 = 0x83F2, kDXT5 = 0x83F3;
const unsigned kSRGBDXT1 = 0x8C4C, kSRGBDXT3 = 0x8C4E, kSRGBDXT5 = 0x8C4F;
// Indexed by format - 30, so the order must follow formats 30 to 33 and not the numeric order of
// the values.
const unsigned kPVRTC[4] = {0x8C01, 0x8C03, 0x8C00, 0x8C02}; // RGB 2, RGBA 2, RGB 4, RGBA 4
const unsigned kATCRGB = 0x8C92, kATCRGBAInterpolated = 0x87EE;
const unsigned kASTC[6] = {0x93B0, 0x93B2, 0x93B4, 0x93B7, 0x93BB, 0x93BD}; // 4x4, 5x5, 6x6, 8x8, 10x10, 12x12
const unsigned kBGRA = 0x80E1;
const unsigned kR16 = 0x822A; // GL_R16_EXT

// Format 9 texels are 16-bit little-endian values, handed to GL as unsigned shorts.
static_assert(std::endian::native == std::endian::little, "16-bit texels are uploaded in host order");

// Decides the path of an upload. Plain rows go to GL as they are, converted rows name a fallback
// format and have no GL values of their own, and compressed rows are sent as blocks or decoded,
// depending on the driver.
enum Kind
{
    kKindNone = 0,
    kKindPlain = 1,
    kKindConverted = 2,
    kKindCompressed = 3,
};

void BindOnUnit0(TextureID texture, int dimension)
{
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
}

// A zero sRGB column means there is no such variant, and the linear format is used without a
// report. Format 7 stays GL_RGB565 even when sRGB is asked for.
unsigned InternalFormat(const FormatRowGLES3& row, bool srgb)
{
    return srgb && row.srgbInternalFormat != 0 ? row.srgbInternalFormat : row.internalFormat;
}

// GL names whose red channel is spread to the other three (format 9 held as R16).
std::unordered_set<unsigned>& SpreadRedNames()
{
    // Outlives single uploads because the swizzle is state of the GL texture: a later upload in
    // another format has to know that it must be undone.
    static std::unordered_set<unsigned> names;
    return names;
}

// After an upload of the bound texture: format 9 as R16 reads its value in every
// channel, as luminance-alpha does; any other upload puts a spread name back.
void SetChannelSwizzle(unsigned target, TextureID texture, int format)
{
    // glTexParameteri acts on the bound texture, so this must run while the uploaded texture is
    // still bound to target.
    const unsigned name = FindOrCreateGLTextureName(texture);
    const bool spread = format == kTexFormatAlphaLum16 && GetFormatRowGLES3(format).internalFormat == kR16;
    // The erase is both test and update. For a name that was never spread it returns 0 and nothing
    // needs resetting; for a spread one it returns 1, removes the name, and the code below
    // restores the normal channels. If spread is true, the erase is not evaluated at all.
    if (!spread && SpreadRedNames().erase(name) == 0)
        return;
    if (spread)
        SpreadRedNames().insert(name);
    const GLint green = spread ? GL_RED : GL_GREEN, blue = spread ? GL_RED : GL_BLUE, alpha = spread ? GL_RED : GL_ALPHA;
    GLES_CALL(glTexParameteri(GLenum(target), GL_TEXTURE_SWIZZLE_G, green));
    GLES_CALL(glTexParameteri(GLenum(target), GL_TEXTURE_SWIZZLE_B, blue));
    GLES_CALL(glTexParameteri(GLenum(target), GL_TEXTURE_SWIZZLE_A, alpha));
}

// Offsets are counted from the start of the chain, so width and height must be those of the level
// that data points to, not those of the wanted level.
const uint8_t* LevelPointer(const uint8_t* data, int width, int height, int format, int level)
{
    return data + CalculateMipMapOffset(width, height, format, level);
}

// How an upload of the format goes: its row, or the fallback it converts to.
struct UploadPlan
{
    // Stays the row of the source format, even when the upload converts or decodes to another one.
    FormatRowGLES3 row;
    bool decompress = false;
    bool convert = false;
    int fallback = 0;
};

// False (reported) when the format has no way to GL.
bool PlanUpload(int format, UploadPlan& plan)
{
    plan.row = GetFormatRowGLES3(format);
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    if (plan.row.kind == kKindCompressed)
    {
        // The range is tested before formatSupported is indexed. A compressed format the driver
        // lacks is still accepted, at the cost of decoding it on the CPU.
        if (format < 0 || format >= kTexFormatCount || !caps.formatSupported[format])
        {
            PrintConsole("WARNING: %s compressed texture format not supported, decompressing!\n",
                         CompressedFormatFamilyName(format));
            plan.decompress = true;
        }
        return true;
    }
    // BGRA32 has no GLES 3 row either: it is converted like the other byte orders.
    if (plan.row.kind == kKindConverted || format == kTexFormatBGRA32)
    {
        plan.fallback = format == kTexFormatBGRA32 ? kTexFormatRGBA32 : plan.row.fallback;
        PrintConsole("WARNING: no native support for texture format %d, converting to %d!\n", format, plan.fallback);
        plan.convert = true;
        return true;
    }
    // Has to come after the BGRA32 test: that format's row is also of this kind and would be
    // refused here instead of converted.
    if (plan.row.kind == kKindNone)
    {
        ErrorString(FormatString("Format not supported: %u!", unsigned(format)));
        return false;
    }
    return true;
}

int Upload(unsigned target, int format, const UploadPlan& plan, bool srgb, int width, int height, int levels, const uint8_t* data)
{
    // Tested first because the row of a format to be decoded still says compressed, and the next
    // test would send its raw blocks to the driver.
    if (plan.decompress)
        return UploadDecompressedLevels(target, format, srgb, width, height, levels, data);
    if (plan.row.kind == kKindCompressed)
        return UploadCompressedLevels(target, format, srgb, width, height, levels, data);
    if (plan.convert)
        return UploadConvertedLevels(target, format, plan.fallback, srgb, width, height, levels, data);
    return UploadPlainLevels(target, format, srgb, width, height, levels, data);
}
}

// Values stand in the order kind, internal format, sRGB internal format, client format, client
// type, fallback. Compressed rows leave client format and type at 0, since glCompressedTexImage2D
// takes neither. The result can depend on the driver, because format 9 asks for a capability.
FormatRowGLES3 GetFormatRowGLES3(int format)
{
    switch (format)
    {
    case 1:
        return {kKindPlain, GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    case 2:
        return {kKindPlain, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case 3:
        return {kKindPlain, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0};
    case 4:
        return {kKindPlain, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0};
    case 5:
        return {kKindConverted, 0, 0, 0, 0, 4};
    case 6:
        return {kKindPlain, GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT, 0};
    case 7:
        return {kKindPlain, GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    case 8:
        return {kKindConverted, 0, 0, 0, 0, 3};
    case 9:
        // As luminance-alpha bytes a shader reading alpha gets the high byte
        // alone: the value truncated to 8 bits. With 16-bit storage it is whole.
        if (GetGLESCapabilities().hasTextureNorm16)
            return {kKindPlain, kR16, 0, GL_RED, GL_UNSIGNED_SHORT, 0};
        return {kKindPlain, GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0};
    case 10:
        return {kKindCompressed, kDXT1, kSRGBDXT1, 0, 0, 0};
    case 11:
        return {kKindCompressed, kDXT3, kSRGBDXT3, 0, 0, 0};
    case 12:
        return {kKindCompressed, kDXT5, kSRGBDXT5, 0, 0, 0};
    case 13:
        return {kKindPlain, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case 30:
    case 31:
    case 32:
    case 33:
        return {kKindCompressed, kPVRTC[format - 30], 0, 0, 0, 0};
    case 34:
        // ETC2 decoders also read ETC1 data, so ETC1 textures use the core ETC2 RGB format and
        // share it with format 45.
        return {kKindCompressed, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0};
    case 35:
        return {kKindCompressed, kATCRGB, 0, 0, 0, 0};
    case 36:
        return {kKindCompressed, kATCRGBAInterpolated, 0, 0, 0, 0};
    case 37:
        return {kKindPlain, kBGRA, 0, kBGRA, GL_UNSIGNED_BYTE, 0};
    case 41:
        return {kKindCompressed, GL_COMPRESSED_R11_EAC, 0, 0, 0, 0};
    case 42:
        return {kKindCompressed, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, 0, 0};
    case 43:
        return {kKindCompressed, GL_COMPRESSED_RG11_EAC, 0, 0, 0, 0};
    case 44:
        return {kKindCompressed, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, 0, 0};
    case 45:
        return {kKindCompressed, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0};
    case 46:
        return {kKindCompressed, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 0, 0};
    case 47:
        return {kKindCompressed, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, 0, 0};
    default:
        // Two runs of six formats share the same block sizes. Format 56 gives (56 - 48) % 6 = 2,
        // the 6x6 entry, just as format 50 does.
        if (format >= 48 && format <= 59)
            return {kKindCompressed, kASTC[(format - 48) % 6], 0, 0, 0, 0};
        return {kKindNone, 0, 0, 0, 0, 0};
    }
}

const char* CompressedFormatFamilyName(int format)
{
    if (format >= 30 && format <= 33)
        return "PVRTC";
    if (format >= 10 && format <= 12)
        return "DXT";
    if (format == 34)
        return "ETC1";
    if (format == 35 || format == 36)
        return "ATC";
    if (format >= 41 && format <= 44)
        return "EAC";
    if (format >= 45 && format <= 47)
        return "ETC2";
    return "UNKNOWN";
}

// Decodes each level to RGBA32 and uploads it as uncompressed texels. A level that fails to decode
// is reported, and the loop still goes on to upload the buffer for it.
int UploadDecompressedLevels(unsigned target, int format, bool srgb, int width, int height, int levelCount, const uint8_t* data)
{
    // Rounded up to whole 4x4 blocks: a 10x6 texture needs room for 12x8 pixels. Later levels are
    // no larger, so one buffer serves the whole chain.
    const int paddedW = (width + 3) / 4 * 4, paddedH = (height + 3) / 4 * 4;
    std::vector<uint8_t> buffer(size_t(CalculateImageSize(paddedW, paddedH, kTexFormatRGBA32)), 0);
    int bytes = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        // Dimensions halve and round down but stop at 1, so a 10x3 texture continues as 5x1, 2x1
        // and 1x1.
        const int w = std::max(1, width >> i), h = std::max(1, height >> i);
        const int lw = (w + 3) / 4 * 4, lh = (h + 3) / 4 * 4;
        if (!DecompressTextureImage(format, lw, lh, LevelPointer(data, width, height, format, i), lw, lh, buffer.data()))
            ErrorString(FormatString("Decompressing level %d failed!", i));
        // The level's texels are the top-left of the decoded image: rows lw apart.
        GLES_CALL(glPixelStorei(GL_UNPACK_ROW_LENGTH, lw));
        GLES_CALL(glTexImage2D(GLenum(target), i, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                               buffer.data()));
        // Row length is global GL state. Left at lw, it would make later uploads read their rows
        // at the wrong distance.
        GLES_CALL(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
        bytes += CalculateImageSize(lw, lh, kTexFormatRGBA32);
    }
    return bytes;
}

int UploadCompressedLevels(unsigned target, int format, bool srgb, int width, int height, int levelCount, const uint8_t* data)
{
    const FormatRowGLES3 row = GetFormatRowGLES3(format);
    int bytes = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        const int w = std::max(1, width >> i), h = std::max(1, height >> i);
        // GL checks this against the size it works out from the internal format and dimensions,
        // and raises an error if they differ. The same function also gives the byte count that is
        // recorded.
        const int size = CalculateImageSize(w, h, format);
        GLES_CALL(glCompressedTexImage2D(GLenum(target), i, GLenum(InternalFormat(row, srgb)), w, h, 0, size,
                                         LevelPointer(data, width, height, format, i)));
        bytes += size;
    }
    return bytes;
}

int UploadConvertedLevels(unsigned target, int format, int fallback, bool srgb, int width, int height, int levelCount,
                          const uint8_t* data)
{
    // The GL values come from the fallback's row, because the row of a converted format holds
    // zeros in their place.
    const FormatRowGLES3 row = GetFormatRowGLES3(fallback);
    // Sized for the first level in the target format, the largest one, and overwritten by each
    // following level.
    std::vector<uint8_t> buffer(size_t(CalculateImageSize(width, height, fallback)), 0);
    int bytes = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        const int w = std::max(1, width >> i), h = std::max(1, height >> i);
        ImageReference source, destination;
        // The cast is needed only because an image reference holds a writable pointer; the blit
        // reads from this side.
        InitImageReference(source, w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                           const_cast<uint8_t*>(LevelPointer(data, width, height, format, i)));
        InitImageReference(destination, w, h, GetRowBytesFromWidthAndFormat(w, fallback), fallback, buffer.data());
        BlitImage(destination, source, kImageBlitCopy);
        GLES_CALL(glTexImage2D(GLenum(target), i, GLint(InternalFormat(row, srgb)), w, h, 0, GLenum(row.format), GLenum(row.type),
                               buffer.data()));
        bytes += CalculateImageSize(w, h, fallback);
    }
    return bytes;
}

// The simplest of the four: GL reads straight from the caller's memory. That relies on the unpack
// alignment of 1 set by the calling upload, as the rows are not padded.
int UploadPlainLevels(unsigned target, int format, bool srgb, int width, int height, int levelCount, const uint8_t* data)
{
    const FormatRowGLES3 row = GetFormatRowGLES3(format);
    int bytes = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        const int w = std::max(1, width >> i), h = std::max(1, height >> i);
        GLES_CALL(glTexImage2D(GLenum(target), i, GLint(InternalFormat(row, srgb)), w, h, 0, GLenum(row.format), GLenum(row.type),
                               LevelPointer(data, width, height, format, i)));
        bytes += CalculateImageSize(w, h, format);
    }
    return bytes;
}

// A format without a way to GL returns before a name is created or the memory record is touched,
// so a texture uploaded earlier keeps its content and its record.
void UploadTexture2DGLES3(TextureID texture, int dimension, const uint8_t* data, int width, int height, int format, int mipCount,
                          int skipMipLevels, int colorSpace)
{
    UploadPlan plan;
    if (!PlanUpload(format, plan))
        return;
    FindOrCreateGLTextureName(texture);
    BindOnUnit0(texture, dimension);
    GLES_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    // At least one level always remains.
    const int skip = std::clamp(skipMipLevels, 0, std::max(mipCount - 1, 0));
    // The skipped levels are cut off here, and the uploaders see the rest as a complete chain
    // starting at level 0. Skipping 2 levels of 256x128 moves data past both and leaves a base of
    // 64x32. The offset has to be computed with the original dimensions, before they are reduced.
    data += CalculateMipMapOffset(width, height, format, skip);
    const int baseWidth = std::max(1, width >> skip), baseHeight = std::max(1, height >> skip);
    // Zero when mipCount is 0; then nothing is uploaded and 0 bytes are recorded.
    const int levels = mipCount - skip;
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    const int bytes = levels > 0 ? Upload(GL_TEXTURE_2D, format, plan, srgb, baseWidth, baseHeight, levels, data) : 0;
    // GL otherwise expects a chain down to 1x1 for mipmapped sampling. Without this limit a
    // texture with fewer levels would be incomplete and would not sample properly.
    GLES_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(levels - 1, 0)));
    SetChannelSwizzle(GL_TEXTURE_2D, texture, format);
    ForgetRecordedTextureMemory(texture);
    RecordTextureMemory(texture, bytes);
}

// Follows the same choices as PlanUpload, since the texels must arrive in the form that the full
// upload gave the texture. Neither the memory record nor the swizzle is changed, because storage
// and format stay the same.
void UploadTextureSubData2DGLES3(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                 int format)
{
    const FormatRowGLES3 row = GetFormatRowGLES3(format);
    FindOrCreateGLTextureName(texture);
    BindOnUnit0(texture, 2);
    GLES_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    if (row.kind == kKindCompressed && format >= 0 && format < kTexFormatCount && caps.formatSupported[format])
    {
        GLES_CALL(glCompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(row.internalFormat),
                                            CalculateImageSize(width, height, format), data));
        return;
    }
    // Only formats the driver lacks get this far. Their textures were created as RGBA8, so the
    // blocks are decoded before they are written.
    if (row.kind == kKindCompressed)
    {
        PrintConsole("WARNING: %s compressed texture format not supported, decompressing!\n", CompressedFormatFamilyName(format));
        // A 6x3 rectangle is decoded as 8x4. The row length set below lets GL take the 6 wanted
        // pixels of each row and step over the other 2.
        const int paddedW = (width + 3) / 4 * 4, paddedH = (height + 3) / 4 * 4;
        std::vector<uint8_t> buffer(size_t(CalculateImageSize(paddedW, paddedH, kTexFormatRGBA32)), 0);
        if (!DecompressTextureImage(format, paddedW, paddedH, data, paddedW, paddedH, buffer.data()))
            ErrorString("Decompressing texture data failed!");
        GLES_CALL(glPixelStorei(GL_UNPACK_ROW_LENGTH, paddedW));
        GLES_CALL(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data()));
        GLES_CALL(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
        return;
    }
    if (row.kind == kKindConverted || format == kTexFormatBGRA32)
    {
        const int fallback = format == kTexFormatBGRA32 ? kTexFormatRGBA32 : row.fallback;
        PrintConsole("WARNING: no native support for texture format %d, converting to %d!\n", format, fallback);
        // Supplies client format and type of the fallback; the source row holds none for these
        // formats.
        const FormatRowGLES3 target = GetFormatRowGLES3(fallback);
        std::vector<uint8_t> buffer(size_t(CalculateImageSize(width, height, fallback)));
        ImageReference source, destination;
        InitImageReference(source, width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                           const_cast<uint8_t*>(data));
        InitImageReference(destination, width, height, GetRowBytesFromWidthAndFormat(width, fallback), fallback, buffer.data());
        BlitImage(destination, source, kImageBlitCopy);
        GLES_CALL(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(target.format), GLenum(target.type),
                                  buffer.data()));
        return;
    }
    if (row.kind == kKindNone)
    {
        ErrorString(FormatString("Format not supported: %u!", unsigned(format)));
        return;
    }
    // Client format and type are the same for linear and sRGB storage of a plain format, so no
    // colour space is needed here.
    GLES_CALL(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(row.format), GLenum(row.type), data));
}

// The size comes before the format, the other way round from UploadTextureCubeGLES2, and the
// compiler accepts both orders.
void UploadTextureCubeGLES3(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format, int mipCount,
                            int colorSpace)
{
    static const GLenum kFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                     GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                     GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    UploadPlan plan;
    // Planned once for all faces, which also keeps the conversion or decompression warning to one
    // line instead of six.
    if (!PlanUpload(format, plan))
        return;
    FindOrCreateGLTextureName(texture);
    BindOnUnit0(texture, 4);
    GLES_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    int bytes = 0;
    for (int face = 0; face < 6; ++face)
        bytes += Upload(kFaces[face], format, plan, srgb, size, size, mipCount, data + size_t(face) * size_t(faceDataSize));
    // Level limit and swizzle belong to the cube map as a whole, so they are set on
    // GL_TEXTURE_CUBE_MAP and not on the single faces.
    GLES_CALL(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, std::max(mipCount - 1, 0)));
    SetChannelSwizzle(GL_TEXTURE_CUBE_MAP, texture, format);
    ForgetRecordedTextureMemory(texture);
    RecordTextureMemory(texture, bytes);
}

// Works without PlanUpload, and unsupported formats do not return early: they are reported,
// nothing is uploaded, and the closing steps record 0 bytes. Storage is linear, as no colour space
// is taken.
void UploadTexture3DGLES3(TextureID texture, const uint8_t* data, int width, int height, int depth, int format, int mipCount)
{
    const FormatRowGLES3 row = GetFormatRowGLES3(format);
    const bool convert = row.kind == kKindConverted;
    if (convert)
        PrintConsole("WARNING: no native support for texture format %d, converting to %d!\n", format, row.fallback);
    FindOrCreateGLTextureName(texture);
    BindOnUnit0(texture, 3);
    GLES_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    int bytes = 0;
    if (row.kind == kKindCompressed)
        ErrorString("Compressed 3D textures are not supported!");
    else if (row.kind == kKindNone)
        ErrorString(FormatString("Format not supported: %u!", unsigned(format)));
    else
    {
        // For plain formats this is the source format itself, so the code below can use target and
        // out without caring whether a conversion takes place.
        const int target = convert ? row.fallback : format;
        const FormatRowGLES3 out = GetFormatRowGLES3(target);
        std::vector<uint8_t> buffer;
        if (convert)
            buffer.assign(size_t(height) * size_t(depth) * size_t(GetRowBytesFromWidthAndFormat(width, target)), 0);
        int w = width, h = height, d = depth;
        for (int i = 0; i < mipCount; ++i)
        {
            // Bytes of one depth slice in the source. Rows times height is enough because
            // compressed formats, which are laid out in blocks, were turned away above.
            const size_t slice = size_t(GetRowBytesFromWidthAndFormat(w, format)) * size_t(h);
            const uint8_t* pixels = data;
            if (convert)
            {
                const size_t targetSlice = size_t(GetRowBytesFromWidthAndFormat(w, target)) * size_t(h);
                // An image reference describes a flat image, so the volume is converted slice by
                // slice. Source and target slices differ in size, and each side therefore has its
                // own step.
                for (int z = 0; z < d; ++z)
                {
                    ImageReference source, destination;
                    InitImageReference(source, w, h, GetRowBytesFromWidthAndFormat(w, format), format,
                                       const_cast<uint8_t*>(data + slice * size_t(z)));
                    InitImageReference(destination, w, h, GetRowBytesFromWidthAndFormat(w, target), target,
                                       buffer.data() + targetSlice * size_t(z));
                    BlitImage(destination, source, kImageBlitCopy);
                }
                pixels = buffer.data();
            }
            GLES_CALL(glTexImage3D(GL_TEXTURE_3D, i, GLint(out.internalFormat), w, h, d, 0, GLenum(out.format), GLenum(out.type),
                                   pixels));
            // Counts the bytes handed to GL in the target format, while the next line advances
            // through the source by its own size.
            bytes += int(size_t(GetRowBytesFromWidthAndFormat(w, target)) * size_t(h) * size_t(d));
            data += slice * size_t(d);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            // Depth shrinks with each level just as width and height do: 8x4x2 is followed by
            // 4x2x1 and then 2x1x1.
            d = std::max(1, d / 2);
        }
    }
    GLES_CALL(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, std::max(mipCount - 1, 0)));
    SetChannelSwizzle(GL_TEXTURE_3D, texture, format);
    ForgetRecordedTextureMemory(texture);
    RecordTextureMemory(texture, bytes);
}
