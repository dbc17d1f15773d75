// Texture upload of the OpenGL ES 3.0 device: the engine's formats mapped to
// GLES 3 internal formats, compressed formats the driver lacks decoded on the
// CPU and formats without a GL layout converted to their fallback.
#pragma once

#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// How a format reaches GL: 0 none, 1 plain, 2 converted to the fallback, 3 compressed.
struct FormatRowGLES3
{
    int kind;
    unsigned internalFormat;
    unsigned srgbInternalFormat; // 0: none
    unsigned format;
    unsigned type;
    int fallback;
};
FormatRowGLES3 GetFormatRowGLES3(int format);
// "PVRTC", "DXT", "ETC1", "ATC", "EAC", "ETC2" or "UNKNOWN".
const char* CompressedFormatFamilyName(int format);

void UploadTexture2DGLES3(TextureID texture, int dimension, const uint8_t* data, int width, int height, int format, int mipCount,
                          int skipMipLevels, int colorSpace);
void UploadTextureSubData2DGLES3(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                 int format);
void UploadTextureCubeGLES3(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format, int mipCount,
                            int colorSpace);
void UploadTexture3DGLES3(TextureID texture, const uint8_t* data, int width, int height, int depth, int format, int mipCount);

// Level uploaders: levelCount levels from data (level 0 of width x height), each
// answering the bytes it gave GL.
int UploadDecompressedLevels(unsigned target, int format, bool srgb, int width, int height, int levelCount, const uint8_t* data);
int UploadCompressedLevels(unsigned target, int format, bool srgb, int width, int height, int levelCount, const uint8_t* data);
int UploadConvertedLevels(unsigned target, int format, int fallback, bool srgb, int width, int height, int levelCount,
                          const uint8_t* data);
int UploadPlainLevels(unsigned target, int format, bool srgb, int width, int height, int levelCount, const uint8_t* data);
