/*
 * Supplies the row functions that turn a row of source pixels into a row of destination pixels,
 * and the setup that picks one. Pairs of standard layouts get loops with their shifts fixed at
 * compile time; other layouts get generic loops driven by the shifts and masks stored in the
 * converter. Setup must run first, and the caller then passes one BlitRow per row. Scaling loops
 * take the source column from the upper 16 bits of a 16.16 position, and bilinear loops use the
 * lower bits as weight.
 */
#include "Runtime/Images/PixelConverter.h"

#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Shifts of 32 or more give 0, which the generic loops rely on for absent channels.
constexpr uint32_t Shr(uint32_t v, unsigned n) { return n >= 32 ? 0 : v >> n; }
// Same cut-off as Shr; C++ leaves a 32-bit shift by 32 or more undefined.
constexpr uint32_t Shl(uint32_t v, unsigned n) { return n >= 32 ? 0 : v << n; }
// The mask removes what the shift drags in from other channels. Red of 0x123456 into 0xF800: right
// by 8 gives 0x1234, masked 0x1000.
constexpr uint32_t Move(uint32_t p, const ChannelShift& c) { return Shl(Shr(p, c.rightShift), c.leftShift) & c.mask; }

template<int N>
inline uint32_t LoadPixel(const uint8_t* p)
{
    if constexpr (N == 1)
        return p[0];
    else if constexpr (N == 2)
    {
        uint16_t v;
        // Copied instead of dereferenced, because rows need not be aligned to the pixel size.
        std::memcpy(&v, p, 2);
        return v;
    }
    else if constexpr (N == 3)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    else
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template<int N>
inline void StorePixel(uint8_t* p, uint32_t v)
{
    if constexpr (N == 1)
        p[0] = uint8_t(v);
    else if constexpr (N == 2)
    {
        const uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    }
    else if constexpr (N == 3)
    {
        // Writes exactly three bytes; a 32-bit store would spill into the next pixel or past the
        // row.
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    else
        std::memcpy(p, &v, 4);
}

// Shift = to - from: a positive value shifts left, a negative one right.
constexpr ChannelShift ShiftBy(int shift)
{
    // Sets at most one of the two shifts and leaves the mask to the caller.
    ChannelShift c;
    if (shift >= 1)
        c.leftShift = uint8_t(shift);
    else
        c.rightShift = uint8_t(-shift);
    return c;
}

// Source channel s into destination channel t, aligned on their top bits.
constexpr ChannelShift MaskedChannel(uint32_t s, uint32_t t)
{
    if (s == 0 || t == 0)
        return ChannelShift();
    // Aligning top bits leaves the low bits of a wider target at 0: a 5-bit 0x1F in an 8-bit
    // channel becomes 0xF8. The mask keeps just the bits the source can supply.
    ChannelShift c = ShiftBy(MaskTopBit(t) - MaskTopBit(s));
    c.mask = t & Shl(Shr(s, c.rightShift), c.leftShift);
    return c;
}

// Source channel s brought to an 8-bit value whose top bit is bit 7.
constexpr ChannelShift ToByteChannel(uint32_t s)
{
    if (s == 0)
        return ChannelShift();
    // Channel 0xF800 has top bit 15 and shifts right by 8, so a full value arrives as 0xF8.
    ChannelShift c = ShiftBy(7 - MaskTopBit(s));
    c.mask = Shl(Shr(s, c.rightShift), c.leftShift) & 0xFF;
    return c;
}

// ---------------------------------------------------------------------------
// Generic loops: per-channel shifts from the converter.

template<int SrcBpp, int DstBpp, bool LuminanceDst, bool Scaled>
void GenericConvertRow(const PixelConverter& c, const BlitRow& row)
{
    // Byte sizes, luminance output and scaling are template parameters, so the loop itself carries
    // no such branches.
    const LumaWeight* w = GetLumaWeights();
    uint8_t* d = row.dst;
    uint32_t x = row.xStart;
    for (int k = 0; k < row.count; ++k, d += DstBpp)
    {
        // Unscaled rows go by k; xStart and xStep have no effect on them.
        const uint8_t* s = Scaled ? row.src + size_t(x >> 16) * SrcBpp : row.src + size_t(k) * SrcBpp;
        x += row.xStep;
        const uint32_t p = LoadPixel<SrcBpp>(s);
        uint32_t out;
        if constexpr (LuminanceDst)
        {
            // ToByteChannel has limited each channel to 8 bits, which keeps the table index below
            // 256.
            const uint32_t l = w[Move(p, c.red)].red + w[Move(p, c.green)].green + w[Move(p, c.blue)].blue;
            // Brings the 8-bit luma to the width of the destination field. fillBits supplies full
            // alpha when the source has none.
            out = Move(l, c.luminance) | Move(p, c.alpha) | c.fillBits;
        }
        else
            out = c.fillBits | Move(p, c.red) | Move(p, c.green) | Move(p, c.blue) | Move(p, c.alpha);
        StorePixel<DstBpp>(d, out);
    }
}

// Indexed by destination bytes minus one.
template<bool LuminanceDst, bool Scaled, int S>
constexpr std::array<RowFunc, 4> kGenericRowsFrom = {
    &GenericConvertRow<S, 1, LuminanceDst, Scaled>, &GenericConvertRow<S, 2, LuminanceDst, Scaled>,
    &GenericConvertRow<S, 3, LuminanceDst, Scaled>, &GenericConvertRow<S, 4, LuminanceDst, Scaled>};

// Null for a pixel size outside 1 to 4 bytes, which leaves the converter without a row function
// and makes the blit report failure.
template<bool LuminanceDst, bool Scaled>
RowFunc GenericConvertRowFor(int srcBytes, int dstBytes)
{
    if (dstBytes < 1 || dstBytes > 4)
        return nullptr;
    switch (srcBytes)
    {
    case 1:
        return kGenericRowsFrom<LuminanceDst, Scaled, 1>[dstBytes - 1];
    case 2:
        return kGenericRowsFrom<LuminanceDst, Scaled, 2>[dstBytes - 1];
    case 3:
        return kGenericRowsFrom<LuminanceDst, Scaled, 3>[dstBytes - 1];
    case 4:
        return kGenericRowsFrom<LuminanceDst, Scaled, 4>[dstBytes - 1];
    default:
        return nullptr;
    }
}

template<int Bpp>
void ScaleRow(const PixelConverter&, const BlitRow& row)
{
    uint8_t* d = row.dst;
    uint32_t x = row.xStart;
    // Copies whole pixels without looking at channels, which is enough because both layouts are
    // equal.
    for (int k = 0; k < row.count; ++k, d += Bpp, x += row.xStep)
        std::memcpy(d, row.src + size_t(x >> 16) * Bpp, Bpp);
}
constexpr RowFunc kScaleRows[4] = {&ScaleRow<1>, &ScaleRow<2>, &ScaleRow<3>, &ScaleRow<4>};

template<int Bpp>
void GenericBilinearRow(const PixelConverter& c, const BlitRow& row)
{
    // Blends each channel on its own in 8 bits, first along both rows and then between them.
    // Source and destination share the layout, so the same shifts serve in both directions.
    const ChannelShift* channels[5] = {&c.red, &c.green, &c.blue, &c.alpha, &c.luminance};
    const uint32_t fy = row.yFraction & 0xFFFF;
    uint8_t* d = row.dst;
    uint32_t x = row.xStart;
    for (int k = 0; k < row.count; ++k, d += Bpp, x += row.xStep)
    {
        const size_t col = x >> 16, fx = x & 0xFFFF;
        // With a fraction of 0 the neighbour would count for nothing, so the column itself is read
        // again; a position exactly on the last column thus does not read past the row.
        const size_t next = fx != 0 ? col + 1 : col;
        const uint32_t p00 = LoadPixel<Bpp>(row.src + col * Bpp), p01 = LoadPixel<Bpp>(row.src + next * Bpp);
        const uint32_t p10 = LoadPixel<Bpp>(row.srcNext + col * Bpp), p11 = LoadPixel<Bpp>(row.srcNext + next * Bpp);
        uint32_t out = 0;
        for (const ChannelShift* ch : channels)
        {
            if (ch->mask == 0)
                continue;
            auto v8 = [ch](uint32_t q) { return Shl(Shr(q, ch->rightShift), ch->leftShift) & 0xFF; };
            // The two weights add up to 65536, so a product sum is at most 255 * 65536 and fits 32
            // bits. Half-way between 0 and 255 gives 127, as each step truncates.
            const uint32_t top = (v8(p00) * (65536 - fx) + v8(p01) * fx) >> 16;
            const uint32_t bottom = (v8(p10) * (65536 - fx) + v8(p11) * fx) >> 16;
            const uint32_t v = (top * (65536 - fy) + bottom * fy) >> 16;
            // Undoes the shifts in reverse, and the mask cuts the result back to the channel's
            // bits.
            out |= Shl(Shr(v, ch->leftShift), ch->rightShift) & ch->mask;
        }
        StorePixel<Bpp>(d, out);
    }
}
constexpr RowFunc kGenericBilinearRows[4] = {&GenericBilinearRow<1>, &GenericBilinearRow<2>, &GenericBilinearRow<3>,
                                             &GenericBilinearRow<4>};

// ---------------------------------------------------------------------------
// Fast loops for pairs of standard layouts: the shifts are compile-time constants.

struct StandardMasks
{
    uint32_t r, g, b, a;
    int bytes;
};
// Indexed by the number FindStandardLayout returns, so the order of the rows must match that
// numbering.
constexpr StandardMasks kStandardMasks[kStandardLayoutCount] = {
    {0, 0, 0xFF, 0, 1},
    {0xE0, 0x1C, 0x03, 0, 1},
    {0xF800, 0x07E0, 0x001F, 0, 2},
    {0xFF0000, 0xFF00, 0xFF, 0, 3},
    {0x7C00, 0x03E0, 0x001F, 0x8000, 2},
    {0x0F00, 0x00F0, 0x000F, 0xF000, 2},
    {0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 4},
};

template<int S, int D>
constexpr uint32_t FastAlpha(uint32_t p)
{
    // A source without alpha yields opaque pixels. The widening cases reach full range: 4-bit 0xA
    // becomes 0xAA, where aligning top bits would give 0xA0, and a set 1-bit alpha becomes all
    // ones.
    constexpr StandardMasks src = kStandardMasks[S], dst = kStandardMasks[D];
    if constexpr (src.a == 0)
        return dst.a;
    // Narrow alphas widen by bit replication here, unlike the generic rule.
    else if constexpr (S == kStandardARGB1555 && D == kStandardARGB4444)
        return (p & 0x8000) ? 0xF000 : 0;
    else if constexpr (S == kStandardARGB1555 && D == kStandardARGB8888)
        return (p & 0x8000) ? 0xFF000000u : 0;
    else if constexpr (S == kStandardARGB4444 && D == kStandardARGB8888)
        return ((p >> 12) & 0xF) * 0x11u << 24;
    else
        return Move(p, MaskedChannel(src.a, dst.a));
}

template<int S, int D>
inline uint32_t FastConvertPixel(uint32_t p)
{
    // The three shifts are constants for the pair. Colours follow the top-bit rule even where
    // alpha replicates bits, so a 5-bit 31 widens to 0xF8.
    constexpr StandardMasks src = kStandardMasks[S], dst = kStandardMasks[D];
    constexpr ChannelShift r = MaskedChannel(src.r, dst.r), g = MaskedChannel(src.g, dst.g), b = MaskedChannel(src.b, dst.b);
    return Move(p, r) | Move(p, g) | Move(p, b) | FastAlpha<S, D>(p);
}

template<int S, int D, bool Scaled>
void FastConvertRow(const PixelConverter&, const BlitRow& row)
{
    constexpr int sb = kStandardMasks[S].bytes, db = kStandardMasks[D].bytes;
    uint8_t* d = row.dst;
    if constexpr (Scaled)
    {
        uint32_t x = row.xStart;
        for (int k = 0; k < row.count; ++k, d += db, x += row.xStep)
            StorePixel<db>(d, FastConvertPixel<S, D>(LoadPixel<sb>(row.src + size_t(x >> 16) * sb)));
        return;
    }
    const uint8_t* s = row.src;
    int k = 0;
    if constexpr (sb == 2 && db == 2)
    {
        // Two pixels per 32-bit word when both rows share their alignment.
        if (((uintptr_t(s) ^ uintptr_t(d)) & 3) == 0)
        {
            // A single pixel first brings both pointers to a multiple of four.
            if ((uintptr_t(s) & 3) == 2 && k < row.count)
            {
                StorePixel<2>(d, FastConvertPixel<S, D>(LoadPixel<2>(s)));
                s += 2, d += 2, ++k;
            }
            // The k + 1 test keeps the pair inside the row; an odd last pixel is left to the loop
            // below.
            for (; k + 1 < row.count; k += 2, s += 4, d += 4)
            {
                const uint32_t pair = LoadPixel<4>(s);
                // Each half is converted by itself, so no channel carries into its neighbour.
                // Loading and storing use the same byte order, which keeps the two pixels in
                // sequence.
                StorePixel<4>(d, FastConvertPixel<S, D>(pair & 0xFFFF) | FastConvertPixel<S, D>(pair >> 16) << 16);
            }
        }
    }
    // Converts the pixel left over by the pairs, or the whole row when no pairs were taken.
    for (; k < row.count; ++k, s += sb, d += db)
        StorePixel<db>(d, FastConvertPixel<S, D>(LoadPixel<sb>(s)));
}

template<bool Scaled, int S, int... D>
constexpr std::array<RowFunc, kStandardLayoutCount> FastRowsFrom(std::integer_sequence<int, D...>)
{
    // Null for layout 0 on either side and for equal layouts; Setup reads null as a request for
    // the generic loop.
    return {(S == 0 || D == 0 || S == D ? nullptr : &FastConvertRow<S, D, Scaled>)...};
}

// The first index of the table is the source layout, the second the destination.
template<bool Scaled, int... S>
constexpr std::array<std::array<RowFunc, kStandardLayoutCount>, kStandardLayoutCount> FastRows(std::integer_sequence<int, S...>)
{
    return {FastRowsFrom<Scaled, S>(std::make_integer_sequence<int, kStandardLayoutCount>())...};
}

constexpr auto kConvertRows = FastRows<false>(std::make_integer_sequence<int, kStandardLayoutCount>());
constexpr auto kScaleConvertRows = FastRows<true>(std::make_integer_sequence<int, kStandardLayoutCount>());

// Fast bilinear loops: channels in their own bit widths with coarse weights,
// truncated after each step.
struct BilinearFields
{
    // weightBits is the precision of the blend weights, and count the number of channels blended
    // with them.
    int bytes, weightBits, count;
    int shift[4], width[4];
    bool alphaFromTopLeft; // ARGB1555: the top-left sample's alpha bit
};
// The first two layouts are left empty because kBilinearRows has no fast loop for them.
constexpr BilinearFields kBilinearFields[kStandardLayoutCount] = {
    {},
    {},
    {2, 5, 3, {11, 5, 0, 0}, {5, 6, 5, 0}, false},
    {3, 8, 3, {16, 8, 0, 0}, {8, 8, 8, 0}, false},
    {2, 5, 3, {10, 5, 0, 0}, {5, 5, 5, 0}, true},
    {2, 4, 4, {12, 8, 4, 0}, {4, 4, 4, 4}, false},
    {4, 8, 4, {24, 16, 8, 0}, {8, 8, 8, 8}, false},
};

template<int S>
void FastBilinearRow(const PixelConverter&, const BlitRow& row)
{
    constexpr BilinearFields f = kBilinearFields[S];
    constexpr uint32_t one = 1u << f.weightBits;
    // Keeps only the top bits of the fraction: a half, 32768, becomes 16 of 32 with five weight
    // bits.
    const uint32_t fy = (row.yFraction & 0xFFFF) >> (16 - f.weightBits);
    uint8_t* d = row.dst;
    uint32_t x = row.xStart;
    for (int k = 0; k < row.count; ++k, d += f.bytes, x += row.xStep)
    {
        const size_t col = x >> 16;
        // Tests the full fraction, not the shortened weight, so the neighbour may be read even
        // though fx comes out as 0.
        const size_t next = (x & 0xFFFF) != 0 ? col + 1 : col;
        const uint32_t fx = (x >> (16 - f.weightBits)) & (one - 1);
        const uint32_t p00 = LoadPixel<f.bytes>(row.src + col * f.bytes);
        const uint32_t p01 = LoadPixel<f.bytes>(row.src + next * f.bytes);
        const uint32_t p10 = LoadPixel<f.bytes>(row.srcNext + col * f.bytes);
        const uint32_t p11 = LoadPixel<f.bytes>(row.srcNext + next * f.bytes);
        uint32_t out;
        if constexpr (f.weightBits == 8)
        {
            // Two byte channels per word, each product within its 16-bit lane.
            auto lerp = [](uint32_t a, uint32_t b, uint32_t w) { return ((a * (256 - w) + b * w) >> 8) & 0x00FF00FFu; };
            // lo carries bytes 0 and 2 of the pixel, hi bytes 1 and 3 moved down by 8. The largest
            // sum in a lane is 255 * 256 = 65280, so nothing carries over.
            const uint32_t lo =
                lerp(lerp(p00 & 0x00FF00FFu, p01 & 0x00FF00FFu, fx), lerp(p10 & 0x00FF00FFu, p11 & 0x00FF00FFu, fx), fy);
            const uint32_t hi = lerp(lerp((p00 >> 8) & 0x00FF00FFu, (p01 >> 8) & 0x00FF00FFu, fx),
                                     lerp((p10 >> 8) & 0x00FF00FFu, (p11 >> 8) & 0x00FF00FFu, fx), fy);
            out = lo | hi << 8;
        }
        else
        {
            // A single alpha bit cannot hold a blend, so it is taken from one sample; layouts
            // whose alpha is blended start from 0.
            out = f.alphaFromTopLeft ? (p00 & 0x8000) : 0;
            for (int i = 0; i < f.count; ++i)
            {
                const uint32_t m = (1u << f.width[i]) - 1;
                const int sh = f.shift[i];
                // Works in the channel's own width: 31 and 0 at weight 16 of 32 give 31 * 16 >> 5
                // = 15.
                const uint32_t top = (((p00 >> sh) & m) * (one - fx) + ((p01 >> sh) & m) * fx) >> f.weightBits;
                const uint32_t bottom = (((p10 >> sh) & m) * (one - fx) + ((p11 >> sh) & m) * fx) >> f.weightBits;
                out |= ((top * (one - fy) + bottom * fy) >> f.weightBits) << sh;
            }
        }
        StorePixel<f.bytes>(d, out);
    }
}
#if defined(__SSE2__)
// ARGB8888 with all four channels in 16-bit lanes: the same products and
// truncations as the packed-word loop; the horizontal step of a sample's top
// and bottom rows in one multiply, the vertical step of two samples in one.
inline __m128i HorizontalPair8888(const BlitRow& row, uint32_t x, __m128i full)
{
    const uint8_t* top = row.src + size_t(x >> 16) * 4;
    const uint8_t* bottom = row.srcNext + size_t(x >> 16) * 4;
    __m128i t, b;
    if ((x & 0xFFFF) != 0)
    {
        // Loads 8 bytes, the pixel and its right neighbour.
        t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top));
        b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom));
    }
    else
    {
        // On the last column the neighbour is not read: its weight is 0.
        t = _mm_cvtsi32_si128(int(LoadPixel<4>(top)));
        b = _mm_cvtsi32_si128(int(LoadPixel<4>(bottom)));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i fx = _mm_set1_epi16(short((x >> 8) & 255));
    // Lanes 0-3 weigh the left pixel with 256 - fx, lanes 4-7 the right one with fx.
    const __m128i wx = _mm_unpacklo_epi64(_mm_sub_epi16(full, fx), fx);
    // Products and their sum reach at most 255 * 256 = 65280, which fits an unsigned 16-bit lane;
    // the low half of the multiply is therefore exact and the later shift must be the logical one.
    t = _mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wx);
    b = _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wx);
    // Lanes 0-3 the top row's result, 4-7 the bottom row's.
    return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(t, b), _mm_unpackhi_epi64(t, b)), 8);
}

void BilinearRow8888(const PixelConverter&, const BlitRow& row)
{
    const __m128i full = _mm_set1_epi16(256);
    const __m128i fy = _mm_set1_epi16(short((row.yFraction & 0xFFFF) >> 8));
    const __m128i fyTop = _mm_sub_epi16(full, fy);
    uint8_t* d = row.dst;
    uint32_t x = row.xStart;
    int k = 0;
    // Makes two destination pixels per turn, so x advances by two steps.
    for (; k + 1 < row.count; k += 2, d += 8, x += 2 * row.xStep)
    {
        const __m128i a = HorizontalPair8888(row, x, full), b = HorizontalPair8888(row, x + row.xStep, full);
        // Regroups the results: the top rows of both pixels in one register, the bottom rows in
        // the other, each to be multiplied by a single vertical weight.
        const __m128i tops = _mm_unpacklo_epi64(a, b), bottoms = _mm_unpackhi_epi64(a, b);
        const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tops, fyTop), _mm_mullo_epi16(bottoms, fy)), 8);
        // The lanes hold at most 255, so packing to bytes never saturates. Exactly 8 bytes are
        // stored, the two pixels.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
    }
    // The last pixel of an odd count is done alone and stored as 4 bytes, so nothing is written
    // past the row.
    if (k < row.count)
    {
        const __m128i a = HorizontalPair8888(row, x, full);
        // Only lanes 0-3 matter here: the bottom row is moved down beside the top one, and the
        // upper lanes are discarded by the 32-bit store.
        const __m128i v =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, fyTop), _mm_mullo_epi16(_mm_unpackhi_epi64(a, a), fy)), 8);
        StorePixel<4>(d, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))));
    }
}
#else
// Without SSE2 the packed-word loop takes the same name, so the table below needs no condition.
constexpr RowFunc BilinearRow8888 = &FastBilinearRow<kStandardARGB8888>;
#endif

// A null entry sends the layout to the generic bilinear loop.
constexpr RowFunc kBilinearRows[kStandardLayoutCount] = {
    nullptr,
    nullptr,
    &FastBilinearRow<kStandardRGB565>,
    &FastBilinearRow<kStandardRGB888>,
    &FastBilinearRow<kStandardARGB1555>,
    &FastBilinearRow<kStandardARGB4444>,
    &BilinearRow8888,
};

void ComputeConversionParameters(PixelConverter& c, const PixelLayout& dst, const PixelLayout& src)
{
    const bool srcLuminance = IsLuminanceLayout(src);
    // A luminance source feeds its one field to red, green and blue alike, which makes the
    // converted pixel grey.
    const uint32_t sr = srcLuminance ? src.blueMask : src.redMask;
    const uint32_t sg = srcLuminance ? src.blueMask : src.greenMask;
    if (IsLuminanceLayout(dst))
    {
        // For a luminance destination the channels become bytes, because they index the luma table
        // before being summed.
        c.red = ToByteChannel(sr);
        c.green = ToByteChannel(sg);
        c.blue = ToByteChannel(src.blueMask);
        if (dst.blueMask != 0)
        {
            const int n = MaskTopBit(dst.blueMask) + 1;
            // The shift from 8-bit luma to a field whose top bit is n - 1: for mask 0x1F, n is 5,
            // the shift is right by 3 and the mask stays 0x1F.
            c.luminance = ShiftBy(n - 8);
            c.luminance.mask = dst.blueMask & Shl(Shr(0xFF, c.luminance.rightShift), c.luminance.leftShift);
        }
    }
    else
    {
        c.red = MaskedChannel(sr, dst.redMask);
        c.green = MaskedChannel(sg, dst.greenMask);
        c.blue = MaskedChannel(src.blueMask, dst.blueMask);
    }
    c.alpha = MaskedChannel(src.alphaMask, dst.alphaMask);
    c.fillBits = src.alphaMask == 0 ? dst.alphaMask : 0;
}

// The bits of channel s that reach its 8-bit value; an absent channel shifts out.
ChannelShift BilinearChannel(uint32_t s)
{
    if (s == 0)
    {
        ChannelShift absent;
        // A right shift of 32 makes Shr return 0, so the channel contributes nothing.
        absent.rightShift = 32;
        return absent;
    }
    ChannelShift c = ShiftBy(7 - MaskTopBit(s));
    // Only the bits that survive the trip through 8 bits are kept: a channel 0x3FF shifts right by
    // 2 and gets the mask 0x3FC.
    c.mask = s & Shl(Shr(0xFF, c.leftShift), c.rightShift);
    return c;
}

void ComputeBilinearParameters(PixelConverter& c, const PixelLayout& layout)
{
    // A luminance field goes through the luminance slot alone, and the three colour slots count as
    // absent.
    const bool luminance = IsLuminanceLayout(layout);
    c.red = BilinearChannel(luminance ? 0 : layout.redMask);
    c.green = BilinearChannel(luminance ? 0 : layout.greenMask);
    c.blue = BilinearChannel(luminance ? 0 : layout.blueMask);
    c.luminance = BilinearChannel(luminance ? layout.blueMask : 0);
    c.alpha = BilinearChannel(layout.alphaMask);
}
}

const LumaWeight* GetLumaWeights()
{
    struct Table
    {
        LumaWeight entries[256];
        Table()
        {
            // The weights are about 0.114, 0.587 and 0.299 for blue, green and red, given as bit
            // patterns to fix their exact values. Each product is truncated separately, so 255
            // gives 29, 149 and 76, and white sums to 254; a sum therefore still fits 8 bits.
            const float wb = std::bit_cast<float>(0x3DE978D5u), wg = std::bit_cast<float>(0x3F1645A2u),
                        wr = std::bit_cast<float>(0x3E991687u);
            for (int i = 0; i < 256; ++i)
                entries[i] = LumaWeight{uint8_t(float(i) * wb), uint8_t(float(i) * wg), uint8_t(float(i) * wr), 0};
        }
    };
    static const Table table; // thread-safe first construction
    return table.entries;
}

void PixelConverter::Setup(PixelConverter& c, const PixelLayout& dstLayout, const PixelLayout& srcLayout, int kind)
{
    // Starts from defaults, so no row function or shift of an earlier setup remains. The tests for
    // null further down depend on that.
    c = PixelConverter();
    if ((dstLayout.flags & 0xFFF8u) > 32 || (srcLayout.flags & 0xFFF8u) > 32)
        return;
    c.kind = kind;
    c.dstLayout = dstLayout;
    c.srcLayout = srcLayout;
    // A negative number means the layout is not a standard one, and the fast tables must not be
    // indexed with it.
    const int s = FindStandardLayout(srcLayout), d = FindStandardLayout(dstLayout);
    const int srcBytes = BytesPerPixel(srcLayout), dstBytes = BytesPerPixel(dstLayout);
    const bool luminanceDst = IsLuminanceLayout(dstLayout);
    switch (kind)
    {
    case kBlitScale:
        // Equal layouts need no channel information, only the pixel size.
        c.rowFunc = srcBytes >= 1 && srcBytes <= 4 ? kScaleRows[srcBytes - 1] : nullptr;
        return;
    case kBlitConvert:
    case kBlitScaleConvert:
    {
        const bool scaled = kind == kBlitScaleConvert;
        if (s >= 0 && d >= 0)
            c.rowFunc = scaled ? kScaleConvertRows[size_t(s)][size_t(d)] : kConvertRows[size_t(s)][size_t(d)];
        // The fast loops carry their own constants, so the shifts are computed only when the
        // generic loop is needed.
        if (c.rowFunc != nullptr)
            return;
        ComputeConversionParameters(c, dstLayout, srcLayout);
        if (scaled)
            c.rowFunc = luminanceDst ? GenericConvertRowFor<true, true>(srcBytes, dstBytes)
                                     : GenericConvertRowFor<false, true>(srcBytes, dstBytes);
        else
            c.rowFunc = luminanceDst ? GenericConvertRowFor<true, false>(srcBytes, dstBytes)
                                     : GenericConvertRowFor<false, false>(srcBytes, dstBytes);
        return;
    }
    case kBlitBilinear:
        // Looks at the source layout alone: this kind is used for blits between equal layouts.
        if (s >= 0 && kBilinearRows[s] != nullptr)
        {
            c.rowFunc = kBilinearRows[s];
            return;
        }
        ComputeBilinearParameters(c, srcLayout);
        c.rowFunc = srcBytes >= 1 && srcBytes <= 4 ? kGenericBilinearRows[srcBytes - 1] : nullptr;
        return;
    default:
        return;
    }
}
