// Row-by-row pixel conversion: Setup picks a fast loop written for a pair of
// standard layouts, or computes per-channel shifts for a generic loop chosen by
// pixel sizes; the blit driver then calls the loop once per destination row.
#pragma once

#include <cstdint>
#include "Runtime/Images/PixelLayout.h"

// Bit 0 scaled, bit 1 layouts differ, bit 2 bilinear.
enum BlitKind
{
    kBlitCopy = 0,
    kBlitScale = 1,
    kBlitConvert = 2,
    kBlitScaleConvert = 3,
    kBlitBilinear = 5,
};

struct BlitRow
{
    uint8_t* dst = nullptr;
    const uint8_t* src = nullptr;
    const uint8_t* srcNext = nullptr; // the row below src, or src on the last row (bilinear)
    int count = 0;
    uint32_t xStart = 0; // 16.16
    uint32_t xStep = 0;  // 16.16
    uint32_t yFraction = 0;
};

struct ChannelShift
{
    uint8_t leftShift = 0;
    uint8_t rightShift = 0;
    uint32_t mask = 0;
};

struct PixelConverter;
typedef void (*RowFunc)(const PixelConverter& converter, const BlitRow& row);

struct PixelConverter
{
    ChannelShift red, green, blue, alpha, luminance;
    uint32_t fillBits = 0;
    PixelLayout dstLayout, srcLayout;
    int kind = 0;
    RowFunc rowFunc = nullptr;

    static void Setup(PixelConverter& converter, const PixelLayout& dstLayout, const PixelLayout& srcLayout, int kind);
};

// Entry i: bytes trunc(i × 0.114), trunc(i × 0.587), trunc(i × 0.299), 0.
struct LumaWeight
{
    uint8_t blue, green, red, zero;
};
const LumaWeight* GetLumaWeights();
