/*
 * Copies, converts, scales, clears and flips images described by PixelViews. BlitPixels derives a
 * kind from layouts, sizes and mode; plain copies are memory moves made here, while the other
 * kinds run row by row through the function PixelConverter::Setup picks, at 16.16 source positions
 * computed here. BlitPixelsAt clips its rectangle and then goes through the same path. Rows are
 * stepped by rowBytes, which may exceed the width's bytes.
 */
#include "Runtime/Images/Blitter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Images/PixelConverter.h"

namespace
{
bool IsEmpty(const PixelView& view) { return view.width <= 0 || view.height <= 0 || view.pixels == nullptr; }

// 16.16 step and start of one axis.
void ScaleSteps(int kind, int src, int dst, uint32_t& step, uint32_t& start)
{
    // Enlarging maps the first and last pixels onto each other: 3 to 5 pixels gives 2 * 65536 / 4
    // = 32768, so positions 0, 0.5, 1, 1.5 and 2. The test for 1 avoids a division by zero.
    if (kind == kBlitBilinear && dst >= src)
    {
        step = uint32_t(int32_t((src - 1) * 65536) / int32_t(dst == 1 ? 1 : dst - 1));
        start = 0;
        return;
    }
    // Otherwise each destination pixel samples the middle of its source span: 4 to 2 pixels has
    // step 2.0 and start 1.0, so nearest takes pixels 1 and 3. Bilinear moves half a pixel back to
    // 0.5 and blends 0 with 1. It gets here only when shrinking, where start is at least 0.5 and
    // cannot go below zero.
    step = uint32_t(int32_t(src * 65536) / int32_t(dst));
    start = step >> 1;
    if (kind == kBlitBilinear)
        start -= 32768;
}

template<int Bytes>
void ClearRows(const PixelView& view, uint32_t value, uint32_t selected)
{
    for (int y = 0; y < view.height; ++y)
    {
        uint8_t* p = view.pixels + size_t(y) * size_t(view.rowBytes);
        for (int x = 0; x < view.width; ++x, p += Bytes)
        {
            // Assembles the pixel lowest byte first, replaces the selected bits and writes it
            // back, so unselected channels keep their values.
            uint32_t pixel = 0;
            for (int i = 0; i < Bytes; ++i)
                pixel |= uint32_t(p[i]) << (8 * i);
            pixel = (value & selected) | (pixel & ~selected);
            for (int i = 0; i < Bytes; ++i)
                p[i] = uint8_t(pixel >> (8 * i));
        }
    }
}

// Colour channel s of the clear word into the view's channel t.
uint32_t ClearPart(uint32_t colour, uint32_t s, uint32_t t)
{
    if (t == 0)
        return 0;
    // Lines up the top bits of both channels. Red 0xFF0000 into 0xF800 shifts right by 23 - 15 =
    // 8, so full red becomes 0xF800.
    const int shift = MaskTopBit(t) - MaskTopBit(s);
    const int left = shift >= 1 ? shift : 0, right = shift >= 1 ? 0 : -shift;
    return ((colour >> right) << left) & (t & ((s >> right) << left));
}

// count is in units of Units bytes, not in bytes or pixels.
template<int Units>
void SwapRows(uint8_t* a, uint8_t* b, size_t count)
{
    uint8_t unit[Units];
    for (size_t i = 0; i < count; ++i, a += Units, b += Units)
    {
        std::memcpy(unit, a, Units);
        std::memcpy(a, b, Units);
        std::memcpy(b, unit, Units);
    }
}
}

bool BlitPixels(const PixelView& dst, const PixelView& src, int mode)
{
    GetLumaWeights();
    if (IsEmpty(dst) || IsEmpty(src))
        return false;
    const bool equal = PixelLayoutsEqual(src.layout, dst.layout);
    const bool sizesDiffer = dst.width != src.width || dst.height != src.height;
    // Bit 1 means convert, bit 0 scale and bit 2 bilinear: equal layouts give 5 for bilinear,
    // different ones 2 | 1 = 3 for nearest. Without a scaling mode different sizes set no bit, and
    // only the common area is handled.
    int kind = (equal ? 0 : 2) | (sizesDiffer ? (mode == 2 ? 5 : mode == 1 ? 1 : 0) : 0);
    const int rows = std::min(dst.height, src.height);
    if (kind == kBlitCopy)
    {
        const size_t bytes = size_t(std::min(dst.width, src.width)) * size_t(BytesPerPixel(dst.layout));
        if (size_t(dst.rowBytes) == bytes && size_t(src.rowBytes) == bytes)
        {
            std::memmove(dst.pixels, src.pixels, bytes * size_t(rows)); // gapless rows: one copy
            return true;
        }
        // Touches only the copied width, so row padding and destination pixels further right keep
        // their contents.
        for (int r = 0; r < rows; ++r)
            std::memmove(dst.pixels + size_t(r) * size_t(dst.rowBytes), src.pixels + size_t(r) * size_t(src.rowBytes), bytes);
        return true;
    }
    // Float images of equal layout have already been copied above; converting or scaling needs
    // integer channels on both sides.
    if ((dst.layout.flags & kLayoutInteger) == 0 || (src.layout.flags & kLayoutInteger) == 0)
    {
        ErrorString("Float blitting is not supported in the standalone player");
        return false;
    }
    // Blending works within a single layout, so bilinear with a conversion falls back from 7 to 3,
    // nearest.
    if (!equal)
        kind &= ~4;
    // 32767 * 65536 still fits a signed 32-bit value; 32768 * 65536 does not.
    if ((kind & 1) != 0 && (src.width >= kMaxScaledBlitSide || src.height >= kMaxScaledBlitSide))
    {
        ErrorString("Scaled blits take images below 32768 pixels a side");
        return false;
    }
    PixelConverter converter;
    PixelConverter::Setup(converter, dst.layout, src.layout, kind);
    // No row function exists for this pair of layouts, and nothing has been written yet.
    if (converter.rowFunc == nullptr)
        return false;
    BlitRow row;
    if (kind == kBlitConvert)
    {
        row.count = std::min(dst.width, src.width);
        for (int r = 0; r < rows; ++r)
        {
            row.dst = dst.pixels + size_t(r) * size_t(dst.rowBytes);
            row.src = src.pixels + size_t(r) * size_t(src.rowBytes);
            converter.rowFunc(converter, row);
        }
        return true;
    }
    uint32_t yStep, y;
    ScaleSteps(kind, src.height, dst.height, yStep, y);
    ScaleSteps(kind, src.width, dst.width, row.xStep, row.xStart);
    row.count = dst.width;
    for (int r = 0; r < dst.height; ++r, y += yStep)
    {
        // The upper 16 bits select the source row, the lower 16 are the weight of the row below
        // it. The last row serves as its own neighbour, so nothing past the image is read.
        const size_t sy = y >> 16;
        row.src = src.pixels + sy * size_t(src.rowBytes);
        row.srcNext = int(sy) + 1 < src.height ? row.src + size_t(src.rowBytes) : row.src;
        row.yFraction = y & 0xFFFF;
        row.dst = dst.pixels + size_t(r) * size_t(dst.rowBytes);
        converter.rowFunc(converter, row);
    }
    return true;
}

// The position may be negative. A source 10 wide at x -3 is clipped to 7 columns at destination
// column 0, read from source column 0 - (-3) = 3.
void BlitPixelsAt(const PixelView& dst, int x, int y, const PixelView& src)
{
    ClipRect area;
    if (!ClipRect::Intersect(area, ClipRect(0, 0, dst.width, dst.height), ClipRect(x, y, src.width, src.height)))
        return;
    if (dst.pixels == nullptr || src.pixels == nullptr)
        return;
    const PixelView to(area.width, area.height, dst.rowBytes, dst.layout,
                       dst.pixels + std::ptrdiff_t(area.x) * BytesPerPixel(dst.layout) + std::ptrdiff_t(area.y) * dst.rowBytes);
    const PixelView from(area.width, area.height, src.rowBytes, src.layout,
                         src.pixels + std::ptrdiff_t(area.x - x) * BytesPerPixel(src.layout) +
                             std::ptrdiff_t(area.y - y) * src.rowBytes);
    BlitPixels(to, from, kBlitModeNoScale);
}

void ClearPixels(const PixelView& view, const uint32_t* colour, int flags)
{
    const PixelLayout& layout = view.layout;
    if ((layout.flags & kLayoutInteger) == 0)
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (IsEmpty(view))
        return;
    const uint32_t c = *colour;
    uint32_t selected = 0, value = 0;
    if (layout.alphaMask != 0)
    {
        // Moves the top byte of the colour onto the alpha mask and truncates it: alpha 0xAB into
        // mask 0xF000 shifts down by 16 and gives 0xA000.
        const int down = 31 - MaskTopBit(layout.alphaMask);
        value |= (c >> down) & (layout.alphaMask & (0xFF000000u >> down));
    }
    if (IsLuminanceLayout(layout))
    {
        // A luminance layout keeps its brightness in blueMask, so the colour flag selects that
        // field alone.
        selected = ((flags & kClearColor) ? layout.blueMask : 0) | ((flags & kClearAlpha) ? layout.alphaMask : 0);
        const LumaWeight* w = GetLumaWeights();
        const uint32_t l = w[(c >> 16) & 0xFF].red + w[(c >> 8) & 0xFF].green + w[c & 0xFF].blue;
        // n is one more than the field's top bit. For mask 0x1F it is 5, and the 8-bit luma loses
        // its low 3 bits.
        const int n = MaskTopBit(layout.blueMask) + 1;
        if (layout.blueMask != 0)
            value |= (n <= 8 ? l >> (8 - n) : l << (n - 8)) & layout.blueMask;
    }
    else
    {
        selected = ((flags & kClearColor) ? layout.redMask | layout.greenMask | layout.blueMask : 0) |
                   ((flags & kClearAlpha) ? layout.alphaMask : 0);
        value |=
            ClearPart(c, 0xFF0000, layout.redMask) | ClearPart(c, 0xFF00, layout.greenMask) | ClearPart(c, 0xFF, layout.blueMask);
    }
    switch (BytesPerPixel(layout))
    {
    case 1:
        ClearRows<1>(view, value, selected);
        break;
    case 2:
        ClearRows<2>(view, value, selected);
        break;
    case 3:
        ClearRows<3>(view, value, selected);
        break;
    case 4:
        ClearRows<4>(view, value, selected);
        break;
    default:
        break;
    }
}

void FlipPixelsVertically(const PixelView& view)
{
    if (IsEmpty(view))
        return;
    const PixelLayout& layout = view.layout;
    const size_t rowSize = size_t(view.width) * size_t(BytesPerPixel(layout));
    void (*swap)(uint8_t*, uint8_t*, size_t) = nullptr;
    size_t count = 0;
    // Swapping exchanges whole units without interpreting them, so count is the row size divided
    // by the unit size. A layout matching none of the cases is left unflipped.
    if (layout.flags & kLayoutHalf)
        swap = &SwapRows<2>, count = rowSize / 2;
    else if (layout.flags & kLayoutFloat)
        swap = &SwapRows<4>, count = rowSize / 4;
    else if ((layout.flags & kLayoutInteger) && BytesPerPixel(layout) >= 1 && BytesPerPixel(layout) <= 4)
        swap = &SwapRows<1>, count = rowSize;
    if (swap == nullptr)
        return;
    const std::ptrdiff_t last = std::ptrdiff_t(view.height - 1) * view.rowBytes;
    // Nothing to do for a single row; a negative row stride ends here too.
    if (last < 1)
        return;
    uint8_t* top = view.pixels;
    uint8_t* bottom = view.pixels + last;
    // Both ends move inwards until they meet, so the middle row of an odd height stays in place.
    for (; top < bottom; top += view.rowBytes, bottom -= view.rowBytes)
        swap(top, bottom, count);
}
