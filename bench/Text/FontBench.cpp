// Filling a fresh dynamic font (DejaVu Sans) with every glyph of a 10,000-character
// text of about 300 distinct characters at sizes 16 and 24, and laying the text
// out at both sizes, against FT_Load_Char rendering the same glyphs on one open
// face. The ratio of the two is the figure; the font's share is packing, texture
// uploads (to a recording device) and the layout.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/TextLayout.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFontLookup.h"
#include "tests/Support/RecordingGfxDevice.h"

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
        InitializeEngine();
        SetGfxDevice(&device);
        GetGraphicsCaps().maxTextureSize = 4096;
        folder = std::filesystem::temp_directory_path() / ("norva-font-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(kDejaVuSans, folder / "DejaVuSans.ttf");
        setenv("NORVA_FONT_DIRECTORIES", folder.c_str(), 1);
    }
    ~Engine() { std::filesystem::remove_all(folder); }
    RecordingGfxDevice device;
    std::filesystem::path folder;
};

Engine& GetEngine()
{
    static Engine engine;
    return engine;
}

void BM_DynamicFontFillAndLayout(benchmark::State& state)
{
    Engine& engine = GetEngine();
    const std::vector<uint16_t> text = MakeText();
    const UTF16String utf16 = UTF16String::Borrow(text.data(), int(text.size()));
    for (auto _ : state)
    {
        engine.device.calls.clear();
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
            std::vector<UIVertex> vertices;
            TextLayout layout(utf16, *font, ColorRGBA32(255, 255, 255, 255), size, Vector2f(800.0f, 1e30f), false, 0, 1.0f, 0, 4,
                              false, 1.0f, false, vertices);
            layout.Prepare();
            layout.Run();
            benchmark::DoNotOptimize(vertices.data());
        }
        DestroyObject(font);
        DestroyObject(texture);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()) * 2);
}

void BM_FreeTypeLoadCharBaseline(benchmark::State& state)
{
    const std::vector<uint16_t> text = MakeText();
    std::set<uint16_t> distinct(text.begin(), text.end());
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, kDejaVuSans, 0, &face);
    for (auto _ : state)
        for (int size : kSizes)
        {
            FT_Set_Char_Size(face, 0, size * 64, 72, 72);
            for (uint16_t c : distinct)
            {
                FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
                benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
            }
        }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()) * 2);
}
}

BENCHMARK(BM_FreeTypeLoadCharBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicFontFillAndLayout)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
