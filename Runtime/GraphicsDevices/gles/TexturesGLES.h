// Texture upload of the OpenGL ES 2.0 device: the engine's formats mapped to GL,
// CPU conversion to a fallback format where the driver cannot take one, and the
// read-back of pixels into an image.
#pragma once

#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GfxCapabilitiesGLES;
struct ImageReference;
class GfxDevice;

// Texture capabilities of the GLES2 settings: anisotropy, maximum level, sRGB
// and the formats the driver takes natively.
void DetectTextureCapabilitiesGLES2(GfxCapabilitiesGLES& caps);

struct UploadFormatGLES2
{
    int format;
    bool compressed;
    bool decompress;
};
UploadFormatGLES2 ChooseUploadFormatGLES2(int format);
// Internal format (the sRGB column when asked) and byte size of a compressed level.
int GetCompressedUploadInfoGLES2(int uploadFormat, bool srgb, int width, int height, int& internalFormat);
// GL format, type and internal format of an uncompressed upload format; false
// when the table has no usable GL format.
bool GetPlainUploadInfoGLES2(int uploadFormat, bool srgb, unsigned& glFormat, unsigned& glType, unsigned& internalFormat);

void UploadTexture2DGLES2(TextureID texture, int dimension, const uint8_t* data, int width, int height, int format, int mipCount,
                          int skipMipLevels, int colorSpace);
void UploadTextureSubData2DGLES2(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                 int format, int colorSpace);
void UploadTextureCubeGLES2(TextureID texture, const uint8_t* data, int faceDataSize, int format, int size, int mipCount,
                            int colorSpace);
bool ReadbackImageGLES2(ImageReference& image, int x, int y, int width, int height, int destX, int destY);

// The GL name of a texture ID, created (glGenTextures) and registered when absent.
unsigned FindOrCreateGLTextureName(TextureID texture);
// Device memory of a texture ID's full upload.
void RecordTextureMemory(TextureID texture, int bytes);
// Device memory recorded for a texture ID by its last full upload (0 when none).
int GetRecordedTextureMemory(TextureID texture);
void ForgetRecordedTextureMemory(TextureID texture);
// The sum of all recorded texture memory.
int64_t GetTotalTextureMemory();
