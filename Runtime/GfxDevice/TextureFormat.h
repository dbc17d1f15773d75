// Texture format numbers and their facts, the sizes of images and mip chains,
// the size a texture gets on the device, and the CPU routines that build mip
// maps, pad compressed blocks and replicate image borders.
#pragma once

#include <cstdint>
#include "Runtime/GfxDevice/Image.h"

enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlphaLum16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatCount = 60
};

// Bytes per texel; 0 for compressed and invalid formats.
int GetBytesFromTextureFormat(int format);
int GetRowBytesFromWidthAndFormat(int width, int format);
// 1-14, 30-36 and 38-59.
bool IsValidTextureFormat(int format);
// 10-12, 30-36 and 38-59.
bool IsCompressedTextureFormat(int format);
// Sides of a texture of the format are multiples of this (4 for 4x4-block formats).
int GetTextureSizeAllowedMultiple(int format);
// The least width and height a decompressed image of the format is given.
int GetMinimumDecompressedSize(int format);

// Bytes of one level (compressed formats by their blocks and minimum sizes).
// Sizes past INT32_MAX give INT32_MAX, which no int data size can meet.
int CalculateImageSize(int width, int height, int format);
int GetTextureLevelSize(int width, int height, int format);
// As CalculateImageSize, with RGB24 and BGR24 counted at four bytes per texel.
int CalculateDeviceImageSize(int width, int height, int format);
// Bytes of the first levelCount levels of a chain (saturating like the above).
int CalculateMipMapOffset(int width, int height, int format, int levelCount);
// Bytes of the complete chain.
int CalculateImageMipMapSize(int width, int height, int format);
int CalculateMipMapCount3D(int width, int height, int depth);
// The mip level of a source whose size comes closest to the target from above.
int CalculateMipLevelForSize(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);
// The side a texture gets on the device (size multiples, power-of-two rules).
int GetGLTextureSize(int size, bool hasMipMaps, int format);

// Fills levels 1.. of a chain in place from level 0 (plain image formats only).
void CreateMipMap(uint8_t* data, int width, int height, int depth, int format);
// Copies whole block rows into a wider and taller block layout; zeroFill clears the rest.
void CopyCompressedBlocksPadded(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                                int destinationWidth, int destinationHeight, bool zeroFill);
// Every 8-byte colour block becomes a 16-byte block with an opaque alpha block in front.
void WidenDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);
// Texels right of and above the valid area repeat its last column and row.
void ReplicateImageBorder(const ImageReference& image, int validWidth, int validHeight);

bool IsDepthRenderTextureFormat(int format);
bool IsUnfilterableRenderTextureFormat(int format);

// Decodes one compressed level into 32-bit RGBA texels whose rows hold
// destinationWidth texels. PVRTC (30-33) and ETC2 (45-47) only; false, nothing
// written, for every other format.
bool DecompressNativeTextureFormat(int format, int width, int height, int mipLevel, const void* source, int destinationWidth,
                                   int destinationHeight, void* destination);
bool DecompressTextureImage(int format, int width, int height, const void* source, int destinationWidth, int destinationHeight,
                            void* destination);
