/*
 * Derives each channel's position and width from its bit mask and uses flags and masks as a
 * layout's identity. The standard table is filled once through the same builders, and lookup scans
 * it in index order, so an index stays tied to its enum slot. Rectangle clipping is independent of
 * the layouts and shares no state with them.
 */
#include "Runtime/Images/PixelLayout.h"

#include <algorithm>

void ComputeChannelBits(PixelLayout& layout)
{
    const uint32_t masks[4] = {layout.blueMask, layout.greenMask, layout.redMask, layout.alphaMask};
    for (int i = 0; i < 4; ++i)
    {
        const int top = MaskTopBit(masks[i]);
        layout.channelTopBit[i] = int8_t(top);
        // The zero test comes first because __builtin_ctz has no defined result for 0. For mask
        // 0x07E0 the top bit is 10 and the lowest is 5, giving 6 bits.
        layout.channelBits[i] = top < 0 ? 0 : uint8_t(top - __builtin_ctz(masks[i]) + 1);
    }
}

PixelLayout MakeMaskedPixelLayout(uint32_t bitsPerPixel, uint32_t flags, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                  uint32_t alphaMask)
{
    PixelLayout layout;
    // The size is cut to 16 bits so that it cannot spill into the kind flags.
    layout.flags = (bitsPerPixel & 0xFFFFu) | flags | kLayoutMasked;
    layout.redMask = redMask;
    layout.greenMask = greenMask;
    layout.blueMask = blueMask;
    layout.alphaMask = alphaMask;
    ComputeChannelBits(layout);
    return layout;
}

bool PixelLayoutsEqual(const PixelLayout& a, const PixelLayout& b)
{
    // channelBits and channelTopBit are left out because they follow from the masks.
    return a.flags == b.flags && a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask &&
           a.alphaMask == b.alphaMask;
}

namespace
{
struct StandardLayouts
{
    PixelLayout entries[kStandardLayoutCount];
    StandardLayouts()
    {
        PixelLayout& l8 = entries[kStandardL8];
        // Integer and luminance flags plus 8 bits, without kLayoutMasked, so no result of
        // MakeMaskedPixelLayout compares equal to this entry.
        l8.flags = 0x88000008u;
        l8.blueMask = 0xFF;
        ComputeChannelBits(l8);
        entries[kStandardRGB332] = MakeMaskedPixelLayout(8, kLayoutInteger, 0xE0, 0x1C, 0x03, 0);
        entries[kStandardRGB565] = MakeMaskedPixelLayout(16, kLayoutInteger, 0xF800, 0x07E0, 0x001F, 0);
        entries[kStandardRGB888] = MakeMaskedPixelLayout(24, kLayoutInteger, 0xFF0000, 0xFF00, 0xFF, 0);
        entries[kStandardARGB1555] = MakeMaskedPixelLayout(16, kLayoutInteger, 0x7C00, 0x03E0, 0x001F, 0x8000);
        entries[kStandardARGB4444] = MakeMaskedPixelLayout(16, kLayoutInteger, 0x0F00, 0x00F0, 0x000F, 0xF000);
        entries[kStandardARGB8888] = MakeMaskedPixelLayout(32, kLayoutInteger, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    }
};
}

const PixelLayout kClearColorLayout = MakeMaskedPixelLayout(32, kLayoutInteger, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);

const PixelLayout* GetStandardLayouts()
{
    static const StandardLayouts layouts; // thread-safe first construction
    return layouts.entries;
}

int FindStandardLayout(const PixelLayout& layout)
{
    const PixelLayout* standard = GetStandardLayouts();
    for (int i = 0; i < kStandardLayoutCount; ++i)
        if (PixelLayoutsEqual(standard[i], layout))
            return i;
    return -1;
}

int ClipRect::Intersect(ClipRect& result, const ClipRect& a, const ClipRect& b)
{
    // Far edges are inclusive; 64-bit sums keep huge rectangles from wrapping.
    const int64_t aRight = int64_t(a.x) + a.width - 1, aBottom = int64_t(a.y) + a.height - 1;
    const int64_t bRight = int64_t(b.x) + b.width - 1, bBottom = int64_t(b.y) + b.height - 1;
    // With a.x 0 and a.width 10, aRight is 9: b.x 9 still shares one column, b.x 10 shares none.
    if (b.x > aRight || b.y > aBottom || bRight < a.x || bBottom < a.y)
        return 0;
    const int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int64_t right = std::min(bRight, aRight);
    // Catches an empty rectangle inside the other: x 5 with width 0 ends at 4, passes the test
    // above, and gives left 5, right 4.
    if (right < left)
        return 0;
    const int64_t bottom = std::min(bBottom, aBottom);
    if (bottom < top)
        return 0;
    // Written last and from locals, so result may be the same object as a or b.
    result = ClipRect(int(left), int(top), int(right - left + 1), int(bottom - top + 1));
    return 1;
}
