// CPU decoding of the compressed formats the engine reads itself: PVRTC version 1
// (2 and 4 bits per texel) and ETC2 (RGB, punch-through alpha, RGBA with EAC alpha).
#include "Runtime/GfxDevice/TextureDecompression.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The first byte ends up in bits 63 to 56, so the bit positions used by the block decoders count
// down from the start of the block.
inline uint64_t LoadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Both ends are inclusive: Bits(v, 63, 60) is the top nibble. The field must be narrower than 64
// bits, or the mask shift is undefined.
inline uint32_t Bits(uint64_t v, int high, int low) { return uint32_t((v >> low) & ((uint64_t(1) << (high - low + 1)) - 1)); }

// The Extend helpers widen to 8 bits by repeating the top bits below the value, so 0 stays 0 and
// the maximum becomes 255. For example, Extend5(16) is 128 + 4 = 132.
inline int Extend4(uint32_t v) { return int((v << 4) | v); }
inline int Extend5(uint32_t v) { return int((v << 3) | (v >> 2)); }
inline int Extend6(uint32_t v) { return int((v << 2) | (v >> 4)); }
inline int Extend7(uint32_t v) { return int((v << 1) | (v >> 6)); }

// A block's 3-bit table number picks the row and the texel's 2-bit index the column: 0 and 1 add
// the small and large step, 2 and 3 subtract them.
const int kETCModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};
const int kETCDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
const int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};
}

// The mode is not stored as a field. Without punch-through, a clear differential bit means
// individual mode; otherwise red, green and blue are tested in that order, and the first
// base-plus-delta sum outside 0..31 selects T, H or planar mode. If all three fit, the block is
// differential. Texels run down the columns in all modes, so texel 6 is x = 1, y = 2.
void DecodeETC2ColorBlock(const uint8_t* block, bool punchThrough, uint8_t rgb[16][3], uint8_t alpha[16])
{
    const uint64_t v = LoadBigEndian64(block);
    const bool diffBit = Bits(v, 33, 33) != 0;
    const bool flip = Bits(v, 32, 32) != 0;
    // In punch-through blocks the differential bit says whether the block is opaque.
    const bool opaque = !punchThrough || diffBit;
    for (int i = 0; i < 16; ++i)
        alpha[i] = 255;
    // The two index bits of a texel lie 16 bits apart: the high bit in bits 31 to 16, the low bit
    // in bits 15 to 0.
    auto indexOf = [&](int i) { return int((Bits(v, 16 + i, 16 + i) << 1) | Bits(v, i, i)); };
    // In a block that is not opaque, index 2 means transparent black instead of a colour. A true
    // result tells the caller that the texel is finished and must not be painted over.
    auto punched = [&](int i, int index) {
        if (!opaque && index == 2)
        {
            rgb[i][0] = rgb[i][1] = rgb[i][2] = 0;
            alpha[i] = 0;
            return true;
        }
        return false;
    };

    if (!punchThrough && !diffBit)
    {
        // Individual mode: two 4-bit base colours.
        const int base[2][3] = {{Extend4(Bits(v, 63, 60)), Extend4(Bits(v, 55, 52)), Extend4(Bits(v, 47, 44))},
                                {Extend4(Bits(v, 59, 56)), Extend4(Bits(v, 51, 48)), Extend4(Bits(v, 43, 40))}};
        const int tables[2] = {int(Bits(v, 39, 37)), int(Bits(v, 36, 34))};
        for (int i = 0; i < 16; ++i)
        {
            const int x = i / 4, y = i % 4;
            // The flip bit splits the block into top and bottom halves instead of left and right
            // ones. Each half has its own base colour and modifier table.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int modifier = kETCModifiers[tables[sub]][indexOf(i)];
            for (int c = 0; c < 3; ++c)
                rgb[i][c] = Clamp255(base[sub][c] + modifier);
        }
        return;
    }

    const int r = int(Bits(v, 63, 59)), g = int(Bits(v, 55, 51)), b = int(Bits(v, 47, 43));
    // Reads three bits as two's complement, giving -4 to 3: 5 becomes 5 - 8 = -3.
    auto signed3 = [](uint32_t d) { return int(d) - ((d & 4) ? 8 : 0); };
    const int r2 = r + signed3(Bits(v, 58, 56)), g2 = g + signed3(Bits(v, 50, 48)), b2 = b + signed3(Bits(v, 42, 40));

    // Red 30 with delta 3 gives 33, which no 5-bit colour can hold, so the block is in T mode. Red
    // must be tested first: in a T block the green and blue bits hold other data, and their sums
    // may overflow too.
    if (r2 < 0 || r2 > 31)
    {
        // T mode.
        const int c1[3] = {Extend4((Bits(v, 60, 59) << 2) | Bits(v, 57, 56)), Extend4(Bits(v, 55, 52)), Extend4(Bits(v, 51, 48))};
        const int c2[3] = {Extend4(Bits(v, 47, 44)), Extend4(Bits(v, 43, 40)), Extend4(Bits(v, 39, 36))};
        // The 3-bit distance index is split around bit 33, which is the differential bit.
        const int d = kETCDistances[(Bits(v, 35, 34) << 1) | Bits(v, 32, 32)];
        for (int i = 0; i < 16; ++i)
        {
            const int index = indexOf(i);
            if (punched(i, index))
                continue;
            for (int c = 0; c < 3; ++c)
            {
                // Index 0 paints the first colour alone; the other three lie on a line through the
                // second colour, at +d, 0 and -d. The same distance goes to each channel, so sums
                // can leave the byte range and need the clamp.
                const int paint[4] = {c1[c], c2[c] + d, c2[c], c2[c] - d};
                rgb[i][c] = Clamp255(paint[index]);
            }
        }
        return;
    }
    if (g2 < 0 || g2 > 31)
    {
        // H mode.
        const uint32_t r1 = Bits(v, 62, 59), g1 = (Bits(v, 58, 56) << 1) | Bits(v, 52, 52);
        const uint32_t b1 = (Bits(v, 51, 51) << 3) | Bits(v, 49, 47);
        const uint32_t r2h = Bits(v, 46, 43), g2h = Bits(v, 42, 39), b2h = Bits(v, 38, 35);
        // The lowest bit of the distance index is not stored but comes from the order of the two
        // colours, compared as 12-bit numbers. With 0x123 first and 0x122 second it is 1; with the
        // two swapped it is 0. The raw 4-bit channels are compared, before widening.
        const uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2h << 8) | (g2h << 4) | b2h) ? 1 : 0;
        const int d = kETCDistances[(Bits(v, 34, 34) << 2) | (Bits(v, 32, 32) << 1) | order];
        const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
        const int c2[3] = {Extend4(r2h), Extend4(g2h), Extend4(b2h)};
        for (int i = 0; i < 16; ++i)
        {
            const int index = indexOf(i);
            if (punched(i, index))
                continue;
            for (int c = 0; c < 3; ++c)
            {
                // Unlike T mode, both colours are spread here, each giving a pair at +d and -d.
                const int paint[4] = {c1[c] + d, c1[c] - d, c2[c] + d, c2[c] - d};
                rgb[i][c] = Clamp255(paint[index]);
            }
        }
        return;
    }
    if (b2 < 0 || b2 > 31)
    {
        // Planar mode: always opaque.
        const int ro = Extend6(Bits(v, 62, 57)), go = Extend7((Bits(v, 56, 56) << 6) | Bits(v, 54, 49));
        const int bo = Extend6((Bits(v, 48, 48) << 5) | (Bits(v, 44, 43) << 3) | Bits(v, 41, 39));
        // The texel index bits are reused here for two more colours, so this mode never calls
        // indexOf or punched. Together with the origin they define a colour plane: one colour for
        // x = 4 and one for y = 4, both just outside the block.
        const int rh = Extend6((Bits(v, 38, 34) << 1) | Bits(v, 32, 32)), gh = Extend7(Bits(v, 31, 25));
        const int bh = Extend6(Bits(v, 24, 19));
        const int rv = Extend6(Bits(v, 18, 13)), gv = Extend7(Bits(v, 12, 6)), bv = Extend6(Bits(v, 5, 0));
        for (int i = 0; i < 16; ++i)
        {
            const int x = i / 4, y = i % 4;
            // The +2 rounds the division by 4. With ro = 0 and rh = 255, the texel x = 2, y = 0
            // gets (510 + 2) >> 2 = 128. Steep planes can go below 0 or above 255 at the far
            // corner, hence the clamp.
            rgb[i][0] = Clamp255((x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2);
            rgb[i][1] = Clamp255((x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2);
            rgb[i][2] = Clamp255((x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2);
            alpha[i] = 255;
        }
        return;
    }

    // Differential mode.
    const int base[2][3] = {{Extend5(uint32_t(r)), Extend5(uint32_t(g)), Extend5(uint32_t(b))},
                            {Extend5(uint32_t(r2)), Extend5(uint32_t(g2)), Extend5(uint32_t(b2))}};
    const int tables[2] = {int(Bits(v, 39, 37)), int(Bits(v, 36, 34))};
    for (int i = 0; i < 16; ++i)
    {
        const int x = i / 4, y = i % 4;
        const int sub = flip ? (y >= 2) : (x >= 2);
        const int index = indexOf(i);
        // Has to come before the modifier lookup, because in such a block index 2 stands for
        // transparency, not for the small negative step.
        if (punched(i, index))
            continue;
        // A transparent-capable block has no small modifier.
        const int modifier = (!opaque && index == 0) ? 0 : kETCModifiers[tables[sub]][index];
        for (int c = 0; c < 3; ++c)
            rgb[i][c] = Clamp255(base[sub][c] + modifier);
    }
}

namespace
{
// Writes a decoded 4x4 block at (bx*4, by*4), clipped to the destination.
void StoreBlock(uint8_t* destination, int destinationWidth, int destinationHeight, int bx, int by, const uint8_t rgb[16][3],
                const uint8_t alpha[16])
{
    for (int i = 0; i < 16; ++i)
    {
        const int x = bx * 4 + i / 4, y = by * 4 + i % 4;
        // Images whose sides are not multiples of 4 still have whole blocks. With a destination 6
        // wide, block 1 covers x = 4 to 7 and only columns 4 and 5 are written.
        if (x >= destinationWidth || y >= destinationHeight)
            continue;
        uint8_t* p = destination + (size_t(y) * size_t(destinationWidth) + size_t(x)) * 4;
        p[0] = rgb[i][0];
        p[1] = rgb[i][1];
        p[2] = rgb[i][2];
        p[3] = alpha[i];
    }
}

// Each texel's alpha is the base plus a table step times the multiplier. Base 100, multiplier 2,
// table 0 and index 7 give 100 + 14 * 2 = 128; index 3 gives 100 - 30 = 70. The 3-bit indices run
// from bits 47..45 for texel 0 down to bits 2..0 for texel 15, in the same column order as the
// colours.
void DecodeEACAlphaBlock(const uint8_t* block, uint8_t alpha[16])
{
    const uint64_t v = LoadBigEndian64(block);
    const int base = int(Bits(v, 63, 56)), multiplier = int(Bits(v, 55, 52)), table = int(Bits(v, 51, 48));
    for (int i = 0; i < 16; ++i)
        alpha[i] = Clamp255(base + kEACModifiers[table][Bits(v, 47 - 3 * i, 45 - 3 * i)] * multiplier);
}

enum class ETC2Kind
{
    RGB,
    RGBA1,
    RGBA8
};

void DecompressETC2(ETC2Kind kind, uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                    int destinationHeight)
{
    // Rounds up, so a width of 5 reads two blocks per row. The source pointer advances for clipped
    // blocks too, since the data holds them whatever the destination size.
    const int columns = (width + 3) / 4, rows = (height + 3) / 4;
    uint8_t rgb[16][3], alpha[16];
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx)
        {
            if (kind == ETC2Kind::RGBA8)
            {
                uint8_t eac[16];
                DecodeEACAlphaBlock(source, eac);
                DecodeETC2ColorBlock(source + 8, false, rgb, alpha);
                // The colour decoder has just set all 16 alphas to 255, so the values decoded from
                // the first 8 bytes must be copied in afterwards.
                std::memcpy(alpha, eac, sizeof(eac));
                source += 16;
            }
            else
            {
                DecodeETC2ColorBlock(source, kind == ETC2Kind::RGBA1, rgb, alpha);
                source += 8;
            }
            StoreBlock(destination, destinationWidth, destinationHeight, bx, by, rgb, alpha);
        }
}
}

void DecompressETC2RGB(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                       int destinationHeight)
{
    DecompressETC2(ETC2Kind::RGB, destination, source, width, height, destinationWidth, destinationHeight);
}

void DecompressETC2RGBA1(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight)
{
    DecompressETC2(ETC2Kind::RGBA1, destination, source, width, height, destinationWidth, destinationHeight);
}

void DecompressETC2RGBA8(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight)
{
    DecompressETC2(ETC2Kind::RGBA8, destination, source, width, height, destinationWidth, destinationHeight);
}

namespace
{
// PVRTC: every block holds two low-resolution colours (A and B) that are
// bilinearly upscaled between block centres, and per-texel modulation weights
// (in eighths) that blend them.
struct PVRColor
{
    int r, g, b, a; // 8-bit channels
};

PVRColor UnpackColorA(uint32_t word)
{
    // Bit 15 marks an opaque colour with 5, 5 and 4 bits for red, green and blue; otherwise 3 bits
    // of alpha leave 4, 4 and 3. Blue is one bit short in both forms because bit 0 of the word is
    // the block's mode flag, so its top bit is repeated to fill the gap: 4-bit 8 becomes 17.
    if (word & 0x8000u)
        return PVRColor{Extend5((word >> 10) & 31), Extend5((word >> 5) & 31),
                        Extend5((((word >> 1) & 15) << 1) | (((word >> 1) & 15) >> 3)), 255};
    const uint32_t a = (word >> 12) & 7, r = (word >> 8) & 15, g = (word >> 4) & 15, b = (word >> 1) & 7;
    return PVRColor{Extend4(r), Extend4(g), Extend4((b << 1) | (b >> 2)), Extend4(a << 1)};
}

PVRColor UnpackColorB(uint32_t word)
{
    // Same two layouts in the upper half of the word, but no mode flag takes a bit here, so blue
    // keeps its full width. Alpha without the opaque flag tops out at 238: 7 is doubled to 14,
    // then widened.
    if (word & 0x80000000u)
        return PVRColor{Extend5((word >> 26) & 31), Extend5((word >> 21) & 31), Extend5((word >> 16) & 31), 255};
    const uint32_t a = (word >> 28) & 7, r = (word >> 24) & 15, g = (word >> 20) & 15, b = (word >> 16) & 15;
    return PVRColor{Extend4(r), Extend4(g), Extend4(b), Extend4(a << 1)};
}

inline uint32_t LoadLittle32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Morton order over the block grid: y in the lower bit of each pair, the larger
// side's remaining bits above.
uint32_t TwiddleBlock(int bx, int by, int columns, int rows)
{
    // With 4 columns and 2 rows, block (3, 1) interleaves one bit pair to 3, then adds the
    // remaining column bit above it as 4, giving index 7.
    uint32_t result = 0;
    int shift = 0;
    int minimum = std::min(columns, rows);
    int bit = 0;
    for (; (1 << bit) < minimum; ++bit)
    {
        result |= uint32_t((by >> bit) & 1) << shift++;
        result |= uint32_t((bx >> bit) & 1) << shift++;
    }
    const int rest = columns > rows ? (bx >> bit) : (by >> bit);
    return result | (uint32_t(rest) << shift);
}

void DecompressPVRTC(bool twoBit, uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                     int destinationHeight)
{
    // Decoding takes up to three passes: unpack each block's colours and weights into whole-image
    // grids, fill in the missing 2-bit weights, then blend the two upscaled colours per texel. The
    // grids must be complete first, because upscaling and filling read neighbouring blocks and
    // wrap around the image edges.
    const int blockW = twoBit ? 8 : 4, blockH = 4;
    // Even a tiny image takes at least a 2 x 2 block grid, so a 4 x 4 image reads four blocks, or
    // 32 bytes of source.
    const int columns = std::max(2, width / blockW), rows = std::max(2, height / blockH);
    const int total = columns * rows;
    auto blockAt = [&](int bx, int by) -> const uint8_t* {
        bx = ((bx % columns) + columns) % columns;
        by = ((by % rows) + rows) % rows;
        const uint32_t index = TwiddleBlock(bx, by, columns, rows);
        // Sides that are not powers of two can interleave past the last block: in a 3 x 3 grid,
        // block (2, 2) gives 12. Null then makes the caller use zero words, which unpack to
        // transparent black.
        return index < uint32_t(total) ? source + size_t(index) * 8 : nullptr;
    };
    // Low-resolution colour images and per-texel modulation over the whole grid.
    const int gridW = columns * blockW, gridH = rows * blockH;
    std::vector<PVRColor> colorA(static_cast<size_t>(total)), colorB(static_cast<size_t>(total));
    std::vector<int> weight(size_t(gridW) * size_t(gridH), 0);
    std::vector<uint8_t> punch(size_t(gridW) * size_t(gridH), 0);
    // Stays 1 except for the odd checkerboard texels of 2-bit blocks with the mode flag set, which
    // have no bits of their own.
    std::vector<uint8_t> stored(size_t(gridW) * size_t(gridH), 1);
    std::vector<uint8_t> interpolation(static_cast<size_t>(total), 0); // 2 bpp: 0 both, 1 horizontal, 2 vertical
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx)
        {
            const uint8_t* block = blockAt(bx, by);
            const uint32_t modulation = block ? LoadLittle32(block) : 0;
            const uint32_t colors = block ? LoadLittle32(block + 4) : 0;
            // Source blocks come in interleaved order, but the grids are filled row by row, so the
            // later passes can index them directly.
            const size_t b = size_t(by) * size_t(columns) + size_t(bx);
            colorA[b] = UnpackColorA(colors);
            colorB[b] = UnpackColorB(colors);
            const bool mode = (colors & 1) != 0;
            for (int j = 0; j < blockH; ++j)
                for (int i = 0; i < blockW; ++i)
                {
                    const size_t t = size_t(by * blockH + j) * size_t(gridW) + size_t(bx * blockW + i);
                    if (!twoBit)
                    {
                        // Weights count eighths of colour B. With the mode flag set, values 1 and
                        // 2 both mean an even blend, and 2 also marks the texel so that its alpha
                        // is cleared at the end.
                        const uint32_t m = (modulation >> (2 * (j * 4 + i))) & 3;
                        static const int kNormal[4] = {0, 3, 5, 8};
                        static const int kPunch[4] = {0, 4, 4, 8};
                        weight[t] = mode ? kPunch[m] : kNormal[m];
                        punch[t] = mode && m == 2;
                    }
                    else if (!mode)
                        weight[t] = ((modulation >> (j * 8 + i)) & 1) ? 8 : 0;
                    else if (((i ^ j) & 1) == 0)
                    {
                        // Checkerboard texels carry two bits each, row by row.
                        const int n = (j * 8 + i) / 2;
                        // For i = 3, j = 1 the halved position is 5, so the weight comes from bits
                        // 10 and 11.
                        static const int kStored[4] = {0, 3, 5, 8};
                        weight[t] = kStored[(modulation >> (2 * n)) & 3];
                    }
                    else
                        stored[t] = 0;
                }
            if (twoBit && mode)
            {
                // The first texel's low bit picks how the others are filled; with it
                // set, that texel is full A or full B and bit 20 picks the direction.
                if (modulation & 1)
                {
                    interpolation[b] = (modulation & (1u << 20)) ? 2 : 1;
                    // Replaces the weight the loop above gave this texel, whose low bit was really
                    // the fill flag.
                    weight[size_t(by * blockH) * size_t(gridW) + size_t(bx * blockW)] = (modulation & 2) ? 8 : 0;
                }
            }
        }
    if (twoBit)
    {
        // Texels without stored bits average their stored neighbours (wrapping).
        std::vector<int> filled = weight;
        // Block sides are even, so the checkerboard continues across block borders and the four
        // neighbours of a missing texel always have weights of their own. No filled value is
        // therefore needed to compute another.
        for (int y = 0; y < gridH; ++y)
            for (int x = 0; x < gridW; ++x)
            {
                const size_t t = size_t(y) * size_t(gridW) + size_t(x);
                if (stored[t])
                    continue;
                auto at = [&](int xx, int yy) {
                    xx = (xx + gridW) % gridW;
                    yy = (yy + gridH) % gridH;
                    return weight[size_t(yy) * size_t(gridW) + size_t(xx)];
                };
                const int mode = interpolation[size_t(y / blockH) * size_t(columns) + size_t(x / blockW)];
                const int horizontal = at(x - 1, y) + at(x + 1, y);
                const int vertical = at(x, y - 1) + at(x, y + 1);
                // The added 1 or 2 rounds to nearest: horizontal neighbours 3 and 8 give (11 + 1)
                // / 2 = 6, and four neighbours 0, 3, 5 and 8 give (16 + 2) / 4 = 4.
                filled[t] = mode == 1 ? (horizontal + 1) / 2 : mode == 2 ? (vertical + 1) / 2 : (horizontal + vertical + 2) / 4;
            }
        weight.swap(filled);
    }
    for (int y = 0; y < height && y < destinationHeight; ++y)
        for (int x = 0; x < width && x < destinationWidth; ++x)
        {
            // Blocks whose centres surround the texel, and the texel's place between them.
            const int px = x - blockW / 2, py = y - blockH / 2;
            // Integer division truncates towards zero, so texels before the first block centre
            // need -1 set by hand. With 4-wide blocks, x = 1 gives px = -1, bx0 = -1 and fx = 3:
            // one quarter of the last column's colour, by wrapping, and three quarters of column
            // 0's.
            const int bx0 = px >= 0 ? px / blockW : -1, by0 = py >= 0 ? py / blockH : -1;
            const int fx = px - bx0 * blockW, fy = py - by0 * blockH;
            const int bx1 = (bx0 + 1) % columns, by1 = (by0 + 1) % rows;
            const int cx0 = (bx0 + columns) % columns, cy0 = (by0 + rows) % rows;
            auto bilinear = [&](const std::vector<PVRColor>& image, int PVRColor::*channel) {
                const int p = image[size_t(cy0) * columns + cx0].*channel, q = image[size_t(cy0) * columns + bx1].*channel;
                const int r = image[size_t(by1) * columns + cx0].*channel, s = image[size_t(by1) * columns + bx1].*channel;
                const int top = p * (blockW - fx) + q * fx, bottom = r * (blockW - fx) + s * fx;
                // The four corner weights add up to blockW * blockH, so this division brings the
                // sum back into 0..255.
                return (top * (blockH - fy) + bottom * fy) / (blockW * blockH);
            };
            // Wraps because the grid can be smaller than the image: a width of 10 with 4-wide
            // blocks gives a grid 8 wide, and texel 8 reads weight 0 of its row.
            const size_t t = size_t(y % gridH) * size_t(gridW) + size_t(x % gridW);
            const int w = weight[t];
            uint8_t* out = static_cast<uint8_t*>(destination) + (size_t(y) * size_t(destinationWidth) + size_t(x)) * 4;
            int PVRColor::*channels[4] = {&PVRColor::r, &PVRColor::g, &PVRColor::b, &PVRColor::a};
            for (int c = 0; c < 4; ++c)
            {
                const int a = bilinear(colorA, channels[c]), b = bilinear(colorB, channels[c]);
                // Weight 0 gives pure A and 8 pure B; a = 100, b = 200 and w = 3 give (500 + 600)
                // / 8 = 137.
                out[c] = uint8_t((a * (8 - w) + b * w) / 8);
            }
            // Done after the blend, which has just written an alpha here. The blended colour
            // stays, unlike in the ETC2 punch-through case, where it turns black.
            if (punch[t])
                out[3] = 0;
        }
}
}

bool DecompressNativeTextureFormat(int format, int width, int height, int, const void* source, int destinationWidth,
                                   int destinationHeight, void* destination)
{
    const uint8_t* src = static_cast<const uint8_t*>(source);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    // Null pointers and empty sizes are refused before anything is read or written. Buffer lengths
    // are not passed in, so the caller must supply a source with all its blocks and a destination
    // of 4 bytes per texel with tightly packed rows.
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return false;
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // RGB and RGBA variants share one decoder, since each block colour carries its own opaque
        // flag; the format only selects the bits per texel.
        DecompressPVRTC(true, dst, src, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        DecompressPVRTC(false, dst, src, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGB:
        DecompressETC2RGB(dst, src, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA1:
        DecompressETC2RGBA1(dst, src, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA8:
        DecompressETC2RGBA8(dst, src, width, height, destinationWidth, destinationHeight);
        return true;
    // A format not listed leaves the destination untouched, and the false result tells the caller
    // so.
    default:
        return false;
    }
}

bool DecompressTextureImage(int format, int width, int height, const void* source, int destinationWidth, int destinationHeight,
                            void* destination)
{
    // The fourth argument is an unnamed parameter that the callee ignores, so the 0 has no effect.
    return DecompressNativeTextureFormat(format, width, height, 0, source, destinationWidth, destinationHeight, destination);
}
