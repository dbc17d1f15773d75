// Texture format numbers, texel and level sizes, and image references with a
// converting copy between the uncompressed formats.
#pragma once

#include <cstdint>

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
    kTexFormatCount = 60
};

// Bytes per texel; 0 for compressed and invalid formats.
int GetBytesFromTextureFormat(int format);
int GetRowBytesFromWidthAndFormat(int width, int format);
bool IsCompressedTextureFormat(int format);
// Bytes of one level (compressed formats by their blocks and minimum sizes).
// Sizes past INT32_MAX give INT32_MAX, which no int data size can meet.
int GetTextureLevelSize(int width, int height, int format);
// Bytes of the first levelCount levels of a chain (saturating like the above).
int CalculateMipMapOffset(int width, int height, int format, int levelCount);

// A view of pixels owned elsewhere.
struct ImageReference
{
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    int format = 0;
    uint8_t* pixels = nullptr;
};

// The pixel pointer is kept only for positive sizes and formats 1-8, 13 or 14.
void InitImageReference(ImageReference& image, int width, int height, int rowBytes, int format, void* pixels);
// Copies source into destination, converting the format; both must be of the same
// size and of a format BlitImage can read and write (1-5, 7, 13, 14). False, and
// nothing written, otherwise.
bool BlitImage(const ImageReference& destination, const ImageReference& source);
bool CanBlitImageFormat(int format);

// Decompresses one compressed image into 32-bit RGBA pixels whose rows are
// destinationWidth long. No block decoder is built yet: answers false and leaves
// the destination as it is.
bool DecompressTextureImage(int format, int width, int height, const void* source, int destinationWidth, int destinationHeight,
                            void* destination);
