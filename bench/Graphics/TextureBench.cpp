// Texture2D on Mesa llvmpipe: uploads of 256x256 and 1024x1024 RGBA32 textures
// against glTexImage2D of the same bytes, taking turns; and loading a 1024x1024
// PNG and JPEG into a texture against libpng and libjpeg-turbo decoding the
// same bytes alone.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <png.h>
#include <jpeglib.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImageCodecs.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture/ImageConversion.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineStart.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/TakingTurns.h"

namespace
{
// Measures texture work in pairs: in each iteration the engine's call is timed first and the plain
// library or GL call second, and both series go to SetTurnCounters. Input is made before the
// loops, from Picture directly for uploads and through the cached Encoded images for loading. The
// loading runs set the global graphics device to null and the upload runs set it to the headless
// one, so each benchmark has to choose its device before it touches a texture.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The engine is started once, on the first call, and the result is remembered: after a failed
// start each call returns null. The caller destroys the texture with DestroyObject.
Texture2D* NewTexture()
{
    static const bool started = InitializeEngine();
    if (!started)
        return nullptr;
    Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    return texture;
}

// A 1024x1024 picture with detail, so that neither codec has it easy.
std::vector<uint8_t> Picture(int side)
{
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // Unsigned overflow wraps, which the generator relies on. The fixed start value makes
            // the picture the same on each run.
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            // The shifts keep the top 4, 3 and 2 bits, so the noise adds at most 15, 7 and 3. Sums
            // wrap at 256: x = 300 with noise 15 gives 315, stored as 59.
            p[0] = uint8_t(x + (noise >> 28));
            p[1] = uint8_t(y * 3 + (noise >> 29));
            p[2] = uint8_t((x ^ y) + (noise >> 30));
            p[3] = 255;
        }
    return rgba;
}

struct Encoded
{
    std::vector<uint8_t> png, jpg;
    Encoded()
    {
        std::vector<uint8_t> rgba = Picture(1024);
        ImageReference image;
        // The stride of 4096 is 1024 pixels of 4 bytes. The image refers to rgba's memory, so rgba
        // has to live until both encoders are done.
        InitImageReference(image, 1024, 1024, 4096, kTexFormatRGBA32, rgba.data());
        EncodeImageToPNG(image, png);
        EncodeImageToJPG(image, jpg, 90);
    }
};

Encoded& GetEncoded()
{
    // Encoded on first use and kept, so both loading benchmarks share one picture and encoding
    // stays outside their timed loops.
    static Encoded encoded;
    return encoded;
}

// A read position in memory it does not own; ReadPNG moves data forward and lowers left by the
// same length.
struct PNGSource
{
    const uint8_t* data;
    size_t left;
};

void ReadPNG(png_structp png, png_bytep out, png_size_t length)
{
    PNGSource* source = static_cast<PNGSource*>(png_get_io_ptr(png));
    std::memcpy(out, source->data, length);
    source->data += length;
    source->left -= length;
}

// libpng alone: the same bytes into 8-bit RGBA rows.
void DecodePNGAlone(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PNGSource source{bytes.data(), bytes.size()};
    // libpng keeps the address of source and hands it back to ReadPNG, so source must stay in
    // place until the last read.
    png_set_read_fn(png, &source, &ReadPNG);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // No conversions are requested from libpng, so the rows fit only if the PNG itself holds 8-bit
    // RGBA. The resize must come before the row pointers are taken, as it may move the buffer.
    out.resize(size_t(width) * height * 4);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = out.data() + size_t(i) * width * 4;
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels too, so the whole stream counts in the time.
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
}

// libjpeg-turbo alone: the same bytes into RGB rows.
void DecodeJPEGAlone(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    // Set before the decompressor is created, because creating it can already report errors.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output sizes are valid only after jpeg_start_decompress. A 1024 pixel wide RGB picture
    // gives 3072 bytes per row.
    const size_t row = size_t(info.output_width) * info.output_components;
    out.resize(row * info.output_height);
    // jpeg_read_scanlines advances output_scanline itself; it is the loop's counter and picks the
    // row to write.
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW line = out.data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void LoadAgainstLibrary(benchmark::State& state, const std::vector<uint8_t>& bytes,
                        void (*alone)(const std::vector<uint8_t>&, std::vector<uint8_t>&))
{
    Texture2D* texture = NewTexture();
    if (texture == nullptr || bytes.empty())
        return state.SkipWithError("no engine or no image");
    // Without a device the load decodes into the texture and uploads nothing.
    SetGfxDevice(nullptr);
    texture->InitTexture(1024, 1024, kTexFormatARGB32, 0, 1);
    // Kept across iterations, so the library side allocates its output only when it first grows.
    std::vector<uint8_t> scratch;
    std::vector<double> own, anchor;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        const bool loaded = LoadImageBytesIntoTexture(*texture, bytes.data(), bytes.size(), false, 0);
        own.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        alone(bytes, scratch);
        anchor.push_back(Seconds(start));
        // Looked at after both sides are timed, so the check falls into neither time.
        if (!loaded)
            return state.SkipWithError("the image did not load");
    }
    SetTurnCounters(state, "texture", own, "library", anchor);
    DestroyObject(texture);
}

void BM_LoadPNG1024(benchmark::State& state) { LoadAgainstLibrary(state, GetEncoded().png, &DecodePNGAlone); }
// A fixed count, so each median rests on 20 pairs of times.
BENCHMARK(BM_LoadPNG1024)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoadJPEG1024(benchmark::State& state) { LoadAgainstLibrary(state, GetEncoded().jpg, &DecodeJPEGAlone); }
BENCHMARK(BM_LoadJPEG1024)->Unit(benchmark::kMillisecond)->Iterations(20);

struct Device
{
    std::unique_ptr<HeadlessGLContext> context;
    GfxDevice* device = nullptr;
    Device() { device = StartHeadlessGLES2(context, 64, 64); }
};

// Creates the context on the first upload benchmark and keeps it for the rest of the process; a
// failed start is remembered as a null device.
Device& GetDevice()
{
    static Device device;
    return device;
}

void UploadAgainstGL(benchmark::State& state)
{
    Device& d = GetDevice();
    if (d.device == nullptr)
        return state.SkipWithError("no GLES device");
    // The loading benchmarks leave the global device null, so it is set again here before the
    // texture is made.
    SetGfxDevice(d.device);
    const int side = int(state.range(0));
    Texture2D* texture = NewTexture();
    texture->InitTexture(side, side, kTexFormatRGBA32, 0, 1);
    const std::vector<uint8_t> rgba = Picture(side);
    // The length comes from the picture, so the texture must also hold 4 bytes per pixel: 256 *
    // 256 * 4 = 262144 bytes.
    std::memcpy(texture->GetRawImageData(), rgba.data(), rgba.size());
    GLuint raw = 0;
    glGenTextures(1, &raw);
    std::vector<double> own, anchor;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        texture->UploadOnly();
        // GL may queue work, so the finish belongs inside the timed span; without it this upload
        // could be paid for in the other side's turn.
        glFinish();
        own.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        // Bound again in each turn, because the engine's upload works in the same context and may
        // leave another texture bound.
        glBindTexture(GL_TEXTURE_2D, raw);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glFinish();
        anchor.push_back(Seconds(start));
    }
    glDeleteTextures(1, &raw);
    SetTurnCounters(state, "texture", own, "glTexImage2D", anchor);
    DestroyObject(texture);
}
BENCHMARK(UploadAgainstGL)->Name("BM_UploadTexture2D")->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
