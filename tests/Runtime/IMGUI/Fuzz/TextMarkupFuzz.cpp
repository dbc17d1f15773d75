// The first byte chooses the wrap width, alignment, tab size and font size; the
// rest, as UTF-16 code units, is the text. It is laid out with rich text on
// through the real markup parser, format stack and layout over a static font,
// then through the layout cache into a mesh; every index must name a vertex
// and every character a cursor.
#include "tests/Runtime/IMGUI/Fuzz/TextMarkupFuzz.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include "Runtime/IMGUI/TextLayout/TextFormatting.h"
#include "Runtime/IMGUI/TextLayout/TextLayout.h"
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Text/Font.h"

namespace
{
Font* g_Font = nullptr;

Font* MakeStaticFont()
{
    Font* font = static_cast<Font*>(NewObjectForFactory<Font>(kMemFont, kCreateObjectDefault));
    AllocateAndAssignInstanceID(font);
    font->Reset();
    font->SetLineSpacing(20.0f);
    font->SetFontSize(10);
    std::vector<CharacterInfo> rects;
    for (int c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.width = float(4 + c % 9);
        info.vert = Rectf(1.0f, 8.0f, info.width - 2.0f, -10.0f);
        info.uv = Rectf(0.5f, 0.75f, 0.25f, -0.125f);
        rects.push_back(info);
    }
    font->SetCharacterRects(rects);
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}
}

void FuzzTextMarkupInitialize()
{
    if (g_Font != nullptr)
        return;
    EngineOptions options;
    if (!InitializeEngine(options))
        std::abort();
    g_Font = MakeStaticFont();
}

void FuzzTextMarkupOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const uint8_t settings = data[0];
    std::vector<uint16_t> units((size - 1) / 2);
    if (!units.empty())
        std::memcpy(units.data(), data + 1, units.size() * 2);
    const UTF16String text = UTF16String::Borrow(units.data(), int(units.size()));
    const float wrap = float((settings & 7) * 25);
    const int alignment = (settings >> 3) % 3;
    const int tabSize = (settings >> 5) & 3;
    const int fontSize = (settings & 0x80) != 0 ? 14 : 0;

    std::vector<UIVertex> vertices;
    TextLayout layout(text, *g_Font, ColorRGBA32(10, 20, 30, 40), fontSize, Vector2f(wrap, 1e30f), true, 0, 1.0f, alignment,
                      tabSize, (settings & 1) != 0, 1.0f, false, vertices);
    layout.Prepare();
    layout.Run();
    Check(layout.GetCursorPositions().size() == units.size() + 1);
    for (int material = 0; material < layout.GetMaterialCount(); ++material)
        for (uint16_t index : layout.GetIndices(material))
            Check(index < vertices.size());

    // The same text through the cache, which keeps the layout as a mesh.
    CachedTextMesh* cached = GetCachedTextMesh(text, g_Font, settings % 9, alignment, wrap, float(tabSize), 1.0f, true,
                                               (settings & 1) != 0, ColorRGBA32(255, 255, 255, 255), fontSize, 0);
    Check(cached != nullptr && cached->cursorPositions.size() == units.size() + 1);
    ClearTextMeshCache();
}
