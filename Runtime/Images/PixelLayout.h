// How the channels of one pixel sit in memory (PixelLayout), an image in memory
// as the blitter takes it (PixelView), and the integer rectangle that clips a
// positioned blit.
#pragma once

#include <cstdint>

// A pixel of n bytes is read as an n-byte little-endian integer; the masks select
// its bits.
struct PixelLayout
{
    uint32_t flags = 0; // bits per pixel in bits 0-15, the layout flags in 27-31
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    uint8_t channelBits[4] = {0, 0, 0, 0};      // blue, green, red, alpha
    int8_t channelTopBit[4] = {-1, -1, -1, -1}; // same order; -1 for an absent channel
};

enum PixelLayoutFlags : uint32_t
{
    kLayoutLuminance = 0x08000000u, // intensity in the blue slot, optional alpha
    kLayoutMasked = 0x10000000u,    // made by MakeMaskedPixelLayout
    kLayoutFloat = 0x20000000u,
    kLayoutHalf = 0x40000000u,
    kLayoutInteger = 0x80000000u,
};

inline int BytesPerPixel(const PixelLayout& layout) { return int((layout.flags & 0xFFF8u) >> 3); }
inline bool IsLuminanceLayout(const PixelLayout& layout) { return (layout.flags & kLayoutLuminance) != 0; }

// Index of the highest set bit, -1 for zero.
constexpr int MaskTopBit(uint32_t mask) { return mask == 0 ? -1 : 31 - __builtin_clz(mask); }

// Bits per pixel plus kind flags; kLayoutMasked is added, channel bits derived.
PixelLayout MakeMaskedPixelLayout(uint32_t bitsPerPixel, uint32_t flags, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                  uint32_t alphaMask);
// Fills channelBits and channelTopBit from the masks (a mask with holes counts them).
void ComputeChannelBits(PixelLayout& layout);
bool PixelLayoutsEqual(const PixelLayout& a, const PixelLayout& b);

enum StandardLayoutIndex
{
    kStandardL8 = 0,
    kStandardRGB332 = 1,
    kStandardRGB565 = 2,
    kStandardRGB888 = 3,
    kStandardARGB1555 = 4,
    kStandardARGB4444 = 5,
    kStandardARGB8888 = 6,
    kStandardLayoutCount = 7,
};
// The seven layouts with fast row loops, built once on first use.
const PixelLayout* GetStandardLayouts();
// Index of the first standard layout equal to layout, -1 when none.
int FindStandardLayout(const PixelLayout& layout);
// The clear colour word's layout: ARGB8888 (byte 0 blue ... byte 3 alpha).
extern const PixelLayout kClearColorLayout;

struct PixelView
{
    PixelView() = default;
    PixelView(int width_, int height_, int rowBytes_, const PixelLayout& layout_, uint8_t* pixels_)
        : width(width_)
        , height(height_)
        , rowBytes(rowBytes_)
        , layout(layout_)
        , pixels(pixels_)
    {
    }
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    PixelLayout layout;
    uint8_t* pixels = nullptr;
};

struct ClipRect
{
    ClipRect() = default;
    ClipRect(int x_, int y_, int width_, int height_)
        : x(x_)
        , y(y_)
        , width(width_)
        , height(height_)
    {
    }
    // 1 and the overlap of a and b in result, or 0 with result untouched.
    static int Intersect(ClipRect& result, const ClipRect& a, const ClipRect& b);
    int x = 0, y = 0, width = 0, height = 0;
};
