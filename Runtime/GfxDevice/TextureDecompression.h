// CPU decoders of PVRTC version 1 and ETC2 blocks into 32-bit RGBA texels
// (DecompressNativeTextureFormat in TextureFormat.h picks one by format).
#pragma once

#include <cstdint>

// One 8-byte ETC2 colour block: 16 texels in column-major order (x = i / 4,
// y = i % 4); alpha is 255 except punched-through texels (0).
void DecodeETC2ColorBlock(const uint8_t* block, bool punchThrough, uint8_t rgb[16][3], uint8_t alpha[16]);
// Whole images of 4x4 blocks, row by row, clipped to the destination size.
void DecompressETC2RGB(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                       int destinationHeight);
void DecompressETC2RGBA1(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight);
void DecompressETC2RGBA8(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight);
