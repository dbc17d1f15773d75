// Per-format pixel reads and writes on raw image memory: single texels with
// wrapping, bilinear samples and rectangular blocks of float colours.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Color.h"

struct ImageReference;

// Float to byte: below 0 gives 0, above 1 gives 255, else truncate(v x 255 + 0.5).
uint8_t FloatToByteColor(float v);
// Wraps (x, y) into the image: clamp to the edges, or repeat.
void WrapImageCoordinates(int& x, int& y, int width, int height, bool clamp);

// Writes Alpha8, RGB24, RGBA32, ARGB32 or RGB565; other formats are reported.
void SetImagePixel(const ImageReference& image, int x, int y, bool clamp, const ColorRGBAf& color);
// Plain formats and DXT blocks; other formats are reported and read as white.
ColorRGBA32 GetImagePixel32(const uint8_t* pixels, int width, int height, int format, bool clamp, int x, int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* pixels, int width, int height, int format, bool clamp, float u, float v);
// A block to read must have a positive size and lie inside the image; logs the problem otherwise.
bool CheckImagePixelBlock(int width, int height, int x, int y, int blockWidth, int blockHeight);
// blockWidth x blockHeight colours row by row; false (reported, nothing written) on refusal.
bool GetImagePixelBlock(const uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                        ColorRGBAf* result);
bool SetImagePixelBlock(uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                        int colorCount, const ColorRGBAf* colors);
