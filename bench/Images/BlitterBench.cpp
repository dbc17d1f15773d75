// The pixel blitter on 1024x1024 images against pixman doing the same work,
// taking turns in each iteration: RGBA32 to RGB565, ARGB8888 to ARGB4444, a
// bilinear halving of ARGB8888, and the plain copy against memcpy.
#include <benchmark/benchmark.h>

#include <pixman.h>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/GfxDevice/Image.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Images/Blitter.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const int kSide = 1024;

// One random source image and a separate output for each side, so neither writes over the other's
// result. The seed is fixed, so every run converts the same pixels.
struct Pixels
{
    std::vector<uint32_t> source, ours, theirs;
    // outWords counts 32-bit words, not pixels or bytes; both outputs get four words more than
    // that.
    explicit Pixels(size_t outWords)
        : source(size_t(kSide) * kSide)
        , ours(outWords + 4)
        , theirs(outWords + 4)
    {
        std::mt19937 random(5);
        for (uint32_t& p : source)
            p = random();
    }
};

// The image borrows bits without copying them, so the vector behind it must outlive it. rowBytes
// is in bytes and, as pixman requires, a multiple of 4.
pixman_image_t* Wrap(pixman_format_code_t format, int width, int height, void* bits, int rowBytes)
{
    return pixman_image_create_bits(format, width, height, static_cast<uint32_t*>(bits), rowBytes);
}

// One format conversion of the whole image by both sides.
void Convert(benchmark::State& state, int srcFormat, pixman_format_code_t srcPixman, const PixelLayout& dstLayout,
             pixman_format_code_t dstPixman)
{
    const int dstBytes = BytesPerPixel(dstLayout);
    // Output size in words: for RGB565, 1024 * 1024 * 2 / 4 = 524288.
    Pixels pixels(size_t(kSide) * kSide * dstBytes / 4);
    const PixelView src(kSide, kSide, kSide * 4, GetPixelLayoutForTextureFormat(srcFormat),
                        reinterpret_cast<uint8_t*>(pixels.source.data()));
    const PixelView dst(kSide, kSide, kSide * dstBytes, dstLayout, reinterpret_cast<uint8_t*>(pixels.ours.data()));
    pixman_image_t* from = Wrap(srcPixman, kSide, kSide, pixels.source.data(), kSide * 4);
    pixman_image_t* to = Wrap(dstPixman, kSide, kSide, pixels.theirs.data(), kSide * dstBytes);
    // Nothing to prepare between turns: the source is only read, and PIXMAN_OP_SRC with no mask
    // replaces the old output instead of blending with it.
    TakeTurns(
        state, [] {}, "blitter_us", [&] { BlitPixels(dst, src, kBlitModeNoScale); }, "pixman_us",
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kSide, kSide); });
    // Drops only pixman's wrappers; the pixels are freed with the vectors.
    pixman_image_unref(from);
    pixman_image_unref(to);
}

void BM_RGBA32ToRGB565(benchmark::State& state)
{
    // pixman names channels from the top bits of the word down, so on a little-endian machine
    // a8b8g8r8 is the byte order R, G, B, A.
    Convert(state, kTexFormatRGBA32, PIXMAN_a8b8g8r8, GetStandardLayouts()[kStandardRGB565], PIXMAN_r5g6b5);
}
BENCHMARK(BM_RGBA32ToRGB565)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_ARGB8888ToARGB4444(benchmark::State& state)
{
    // Bytes B, G, R, A likewise read as the little-endian word a8r8g8b8.
    Convert(state, kTexFormatBGRA32, PIXMAN_a8r8g8b8, GetStandardLayouts()[kStandardARGB4444], PIXMAN_a4r4g4b4);
}
BENCHMARK(BM_ARGB8888ToARGB4444)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BilinearHalvingARGB8888(benchmark::State& state)
{
    const int half = kSide / 2;
    Pixels pixels(size_t(half) * half);
    const PixelLayout layout = GetStandardLayouts()[kStandardARGB8888];
    const PixelView src(kSide, kSide, kSide * 4, layout, reinterpret_cast<uint8_t*>(pixels.source.data()));
    const PixelView dst(half, half, half * 4, layout, reinterpret_cast<uint8_t*>(pixels.ours.data()));
    pixman_image_t* from = Wrap(PIXMAN_a8r8g8b8, kSide, kSide, pixels.source.data(), kSide * 4);
    pixman_image_t* to = Wrap(PIXMAN_a8r8g8b8, half, half, pixels.theirs.data(), half * 4);
    pixman_transform_t scale;
    // pixman's transform maps destination to source, so halving takes a scale of 2. The centre of
    // output pixel 0 goes from 0.5 to 1.0, midway between source pixels 0 and 1, so each output
    // pixel blends a 2x2 block.
    pixman_transform_init_scale(&scale, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
    pixman_image_set_transform(from, &scale);
    // Without this filter pixman would take one nearest source pixel per output pixel, which is
    // less work than the blitter's bilinear mode.
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    TakeTurns(
        state, [] {}, "blitter_us", [&] { BlitPixels(dst, src, kBlitModeBilinear); }, "pixman_us",
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, half, half); });
    pixman_image_unref(from);
    pixman_image_unref(to);
}
BENCHMARK(BM_BilinearHalvingARGB8888)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PlainCopy(benchmark::State& state)
{
    Pixels pixels(size_t(kSide) * kSide);
    // Both views share one layout and size, which leaves no channel conversion or scaling.
    const PixelLayout layout = GetStandardLayouts()[kStandardARGB8888];
    const PixelView src(kSide, kSide, kSide * 4, layout, reinterpret_cast<uint8_t*>(pixels.source.data()));
    const PixelView dst(kSide, kSide, kSide * 4, layout, reinterpret_cast<uint8_t*>(pixels.ours.data()));
    TakeTurns(
        state, [] {}, "blitter_us", [&] { BlitPixels(dst, src, kBlitModeNoScale); }, "memcpy_us",
        [&] {
            std::memcpy(pixels.theirs.data(), pixels.source.data(), size_t(kSide) * kSide * 4);
            // Nothing reads the copy afterwards; the clobber keeps the compiler from dropping the
            // memcpy.
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
}

BENCHMARK_MAIN();
