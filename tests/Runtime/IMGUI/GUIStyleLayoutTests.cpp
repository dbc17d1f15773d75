// A style's state choice, pixel snapping and content placement.
#include <gtest/gtest.h>
#include "Runtime/IMGUI/GUIStyleLayout.h"

namespace
{
bool HasBackground(const GUIStyleState& state) { return state.m_Background != 0; }

struct ContentCase
{
    const char* what;
    Rectf content;
    Vector2f image, text;
    int imagePosition, alignment;
    Vector2f total;
    Rectf imageRect, textRect;
};
}

TEST(GUIStyleLayout, ContentRects)
{
    const ContentCase cases[] = {
        // The image shrinks to the height left to it; the text sits one pixel right of it.
        {"image left", Rectf(0, 0, 100, 20), Vector2f(40, 40), Vector2f(50, 16), 0, 0, Vector2f(70, 20), Rectf(0, 0, 20, 20),
         Rectf(21, 2, 50, 16)},
        {"centred", Rectf(0, 0, 100, 20), Vector2f(0, 0), Vector2f(50, 16), 0, 4, Vector2f(50, 16), Rectf(),
         Rectf(25, 2, 50, 16)},
        {"lower right", Rectf(10, 10, 100, 20), Vector2f(0, 0), Vector2f(50, 16), 3, 8, Vector2f(50, 16), Rectf(),
         Rectf(60, 14, 50, 16)},
        {"image above", Rectf(0, 0, 100, 40), Vector2f(40, 40), Vector2f(50, 16), 1, 0, Vector2f(50, 40), Rectf(13, 0, 24, 24),
         Rectf(0, 24, 50, 16)},
        {"image only, never grown", Rectf(0, 0, 100, 100), Vector2f(40, 30), Vector2f(50, 16), 2, 0, Vector2f(40, 30),
         Rectf(0, 0, 40, 30), Rectf()},
        {"no room beside the text", Rectf(0, 0, 40, 20), Vector2f(40, 40), Vector2f(50, 16), 0, 0, Vector2f(50, 16), Rectf(),
         Rectf(0, 0, 50, 16)},
        {"unknown position", Rectf(0, 0, 40, 20), Vector2f(40, 40), Vector2f(50, 16), 7, 0, Vector2f(0, 0), Rectf(), Rectf()},
    };
    for (const ContentCase& c : cases)
    {
        const GUIContentRects rects = CalcContentRects(c.content, c.image, c.text, c.imagePosition, c.alignment, Vector2f(0, 0));
        EXPECT_EQ(rects.total, c.total) << c.what;
        EXPECT_EQ(rects.image, c.imageRect) << c.what;
        EXPECT_EQ(rects.text, c.textRect) << c.what;
    }
    // The content offset moves the anchor.
    EXPECT_EQ(CalcContentRects(Rectf(0, 0, 100, 20), Vector2f(), Vector2f(10, 10), 3, 0, Vector2f(2.4f, 3.6f)).text,
              Rectf(2, 4, 10, 10));
}

TEST(GUIStyleLayout, StateChoice)
{
    GUIStyle style;
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        style.m_States[i].m_TextColor = ColorRGBAf(float(i), 0, 0, 1);
    auto chosen = [&](bool hover, bool active, bool on, bool focus, bool enabled) {
        return int(GetStyleState(style, hover, active, on, focus, enabled, &HasBackground).m_TextColor.r);
    };
    // Nothing has a background: always the normal look.
    EXPECT_EQ(chosen(true, true, false, true, true), 0);
    style.m_States[1].m_Background = 7; // hover
    style.m_States[2].m_Background = 8; // active
    EXPECT_EQ(chosen(true, false, false, false, true), 1);
    EXPECT_EQ(chosen(true, true, false, false, true), 2);
    // Keyboard focus without a focused look falls back on hover, even without the mouse.
    EXPECT_EQ(chosen(false, false, false, true, true), 1);
    style.m_States[3].m_Background = 9;
    EXPECT_EQ(chosen(false, false, false, true, true), 3);
    EXPECT_EQ(chosen(true, true, false, false, false), 0);
    // The on look: on-normal only when it has a background.
    EXPECT_EQ(chosen(false, false, true, false, true), 4);
    style.m_States[4].m_Background = 10;
    EXPECT_EQ(chosen(false, false, true, false, true), 4);
}

TEST(GUIStyleLayout, SnapUsesFixedSizes)
{
    GUIStyle style;
    EXPECT_EQ(SnapStyleRect(style, Rectf(0.4f, 0.6f, 10.2f, 5.0f)), Rectf(0, 1, 11, 5));
    style.m_FixedWidth = 20;
    EXPECT_EQ(SnapStyleRect(style, Rectf(0.5f, 0, 10, 5)), Rectf(1, 0, 20, 5));
}
