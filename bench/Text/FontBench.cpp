// Filling a fresh dynamic font (DejaVu Sans) with every glyph of a 10,000-character
// text of about 300 distinct characters at sizes 16 and 24, and laying the text
// out at both sizes, against FT_Load_Char rendering the same glyphs on one open
// face. The glyphs go to the OpenGL ES 2.0 device on Mesa llvmpipe (headless
// EGL), as the player's do. The two sides take turns within each iteration;
// the counters are both medians, their ratio and each side's range.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/IMGUI/TextLayout/TextLayout.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFontLookup.h"
#include "bench/Support/HeadlessGLES2.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kSizes[] = {16, 24};

// Latin-1, Greek and Cyrillic letters and signs, with spaces, in a fixed order.
std::vector<uint16_t> MakeText()
{
    std::vector<uint16_t> alphabet;
    for (uint16_t c = 0x21; c <= 0x7E; ++c)
        alphabet.push_back(c);
    for (uint16_t c = 0xA1; c <= 0xFF; ++c)
        alphabet.push_back(c);
    for (uint16_t c = 0x391; c <= 0x3C9; ++c)
        if (c != 0x3A2)
            alphabet.push_back(c);
    for (uint16_t c = 0x410; c <= 0x44F; ++c)
        alphabet.push_back(c);
    std::vector<uint16_t> text;
    uint32_t state = 12345;
    while (text.size() < 10000)
    {
        state = state * 1664525u + 1013904223u;
        text.push_back((state >> 24) % 7 == 0 ? uint16_t(' ') : alphabet[(state >> 8) % alphabet.size()]);
    }
    return text;
}

struct Engine
{
    Engine()
    {
        if (!InitializeEngine() || StartHeadlessGLES2(context, 64, 64) == nullptr)
            return;
        folder = std::filesystem::temp_directory_path() / ("norva-font-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(kDejaVuSans, folder / "DejaVuSans.ttf");
        setenv("NORVA_FONT_DIRECTORIES", folder.c_str(), 1);
        ready = true;
    }
    ~Engine()
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    std::unique_ptr<HeadlessGLContext> context;
    std::filesystem::path folder;
    bool ready = false;
};

Engine& GetEngine()
{
    static Engine engine;
    return engine;
}

// The engine's side: a fresh font and texture, filled by laying the text out at
// both sizes, until the device has every glyph.
__attribute__((noinline)) void FillFreshFontAndLayOut(const UTF16String& text, std::vector<UIVertex>& vertices)
{
    Texture2D* texture = static_cast<Texture2D*>(NewObjectForFactory<Texture2D>(kMemTexture, kCreateObjectDefault));
    AllocateAndAssignInstanceID(texture);
    texture->Reset();
    Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
    AllocateAndAssignInstanceID(font);
    font->Reset();
    font->SetConvertCase(kDynamicFont);
    font->SetFontSize(16);
    font->SetLineSpacing(19.0f);
    font->SetSerializedFontNames({"DejaVu Sans"});
    font->SetTexture(PPtr<Texture>(texture));
    font->AwakeFromLoad(kDidLoadFromDisk);
    for (int size : kSizes)
    {
        vertices.clear();
        TextLayout layout(text, *font, ColorRGBA32(255, 255, 255, 255), size, Vector2f(800.0f, 1e30f), false, 0, 1.0f, 0, 4,
                          false, 1.0f, false, vertices);
        layout.Prepare();
        layout.Run();
        benchmark::DoNotOptimize(vertices.data());
    }
    glFinish();
    DestroyObject(font);
    DestroyObject(texture);
}

// The anchor: FreeType loading and rendering the same glyphs at the same sizes
// with the font's load flags.
__attribute__((noinline)) void RenderWithFreeTypeAlone(FT_Face face, const std::set<uint16_t>& distinct)
{
    for (int size : kSizes)
    {
        FT_Set_Char_Size(face, 0, size * 64, 72, 72);
        for (uint16_t c : distinct)
        {
            FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
}

double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_DynamicFontFillAndLayout(benchmark::State& state)
{
    Engine& engine = GetEngine();
    if (!engine.ready)
        return state.SkipWithError("no GLES device");
    const std::vector<uint16_t> text = MakeText();
    const UTF16String utf16 = UTF16String::Borrow(text.data(), int(text.size()));
    const std::set<uint16_t> distinct(text.begin(), text.end());
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kDejaVuSans, 0, &face) != 0)
        return state.SkipWithError("FreeType cannot open DejaVu Sans");
    std::vector<UIVertex> vertices;
    std::vector<double> own, anchor;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        FillFreshFontAndLayOut(utf16, vertices);
        own.push_back(Milliseconds(start));
        start = std::chrono::steady_clock::now();
        RenderWithFreeTypeAlone(face, distinct);
        anchor.push_back(Milliseconds(start));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    SetTurnCounters(state, "font_ms", own, "freetype_ms", anchor);
    if (!own.empty())
    {
        state.counters["font_min"] = *std::min_element(own.begin(), own.end());
        state.counters["font_max"] = *std::max_element(own.begin(), own.end());
        state.counters["freetype_min"] = *std::min_element(anchor.begin(), anchor.end());
        state.counters["freetype_max"] = *std::max_element(anchor.begin(), anchor.end());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()) * 2);
}
}

BENCHMARK(BM_DynamicFontFillAndLayout)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
