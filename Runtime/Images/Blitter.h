// The pixel blitter's operations: converting and scaling blits, blits at a
// position, clears of chosen channels and vertical flips, on PixelViews.
#pragma once

#include <cstdint>
#include "Runtime/Images/PixelLayout.h"

enum BlitMode
{
    kBlitModeNoScale = 0,  // only the overlapping top-left area is written
    kBlitModeNearest = 1,  // nearest-neighbour scaling to the destination size
    kBlitModeBilinear = 2, // bilinear when the layouts are equal, else nearest
};

// Clear flags of ClearPixels.
enum ClearFlags
{
    kClearColor = 1,
    kClearAlpha = 2,
};

// Scaled positions are 16.16 in 32 bits: sources at least this wide or high are
// refused for scaling.
constexpr int kMaxScaledBlitSide = 32768;

// True when pixels were written.
bool BlitPixels(const PixelView& dst, const PixelView& src, int mode);
void BlitPixelsAt(const PixelView& dst, int x, int y, const PixelView& src);
// colour is one word laid out as kClearColorLayout (0xAARRGGBB).
void ClearPixels(const PixelView& view, const uint32_t* colour, int flags);
void FlipPixelsVertically(const PixelView& view);
