// The text layout cache with the real mesh, fonts and text layout modules on
// the recording device: shared entries, keys, ageing, the mesh it builds, caret
// queries, text origins, and the clear after a dynamic font's rebuild.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/IMGUI/TextLayout/TextMeshCache.h"
#include "tests/Runtime/Text/FontTestSupport.h"

namespace
{
class TextMeshCacheTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        ClearTextMeshCache();
        font = NewDynamicFont({"DejaVu Sans"});
    }
    void TearDown() override
    {
        ClearTextMeshCache();
        FontTest::TearDown();
    }

    CachedTextMesh* Get(const std::u16string& text, int anchor = 0, int alignment = 0,
                        ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255), float width = 0.0f, bool pixelCorrect = false)
    {
        const UTF16String utf16 = UTF16String::Borrow(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()));
        return GetCachedTextMesh(utf16, font, anchor, alignment, width, 4.0f, 1.0f, true, pixelCorrect, color, 0, 0);
    }

    Font* font = nullptr;
};

TEST_F(TextMeshCacheTest, EqualSettingsShareOneEntry)
{
    CachedTextMesh* a = Get(u"Hello");
    EXPECT_EQ(Get(u"Hello"), a);
    EXPECT_NE(Get(u"Hello", 0, 0, ColorRGBA32(255, 0, 0, 255)), a); // another colour
    EXPECT_NE(Get(u"Hello", 4, 1), a);
    EXPECT_EQ(Get(u"Hello", 9, 2), a); // anchor 9 takes any anchor and alignment
    EXPECT_EQ(Get(u"Hello", 0, 3), a); // alignment 3 follows the anchor: 0 is left
    EXPECT_EQ(GetTextMeshCacheSize(), 3u);
}

TEST_F(TextMeshCacheTest, EntriesAgeAfterSixUnusedFrames)
{
    // A new entry carries frame 0: unless it is used again in its frame, the
    // next pass frees it.
    g_PlayerLoopFrameCount = 10;
    CachedTextMesh* kept = Get(u"kept");
    Get(u"kept");
    Get(u"dropped");
    for (int frame = 11; frame <= 30; ++frame)
    {
        g_PlayerLoopFrameCount = frame;
        if (frame % 5 == 0)
            Get(u"kept");
        AgeTextMeshCache();
    }
    EXPECT_EQ(GetTextMeshCacheSize(), 1u);
    EXPECT_EQ(Get(u"kept"), kept);
}

TEST_F(TextMeshCacheTest, TheMeshHoldsTheLayout)
{
    CachedTextMesh* entry = Get(u"Hi");
    Mesh* mesh = entry->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 12u); // two characters and the closing newline
    EXPECT_EQ(mesh->GetIndexCount(), 12u);
    EXPECT_EQ(mesh->GetHideFlags(), 13);
    EXPECT_GT(entry->GetWidth(), 0.0f);
    EXPECT_EQ(entry->GetHeight(), font->GetLineSpacing());
    const AABB& box = mesh->GetLocalAABB();
    EXPECT_EQ(box.GetMin(), Vector3f(0, 0, 0));
    EXPECT_EQ(box.GetMax(), Vector3f(entry->GetWidth(), entry->GetHeight(), 0));
}

TEST_F(TextMeshCacheTest, CaretQueries)
{
    CachedTextMesh* entry = Get(u"ab\ncd");
    const Rectf rect(100, 50, 300, 200);
    EXPECT_EQ(entry->GetCursorPosition(rect, -1), Vector2f(100, 50));
    const Vector2f end = entry->GetCursorPosition(rect, 99);
    EXPECT_EQ(end.y, 50 + font->GetLineSpacing());
    EXPECT_EQ(entry->GetCursorIndexAtPosition(rect, Vector2f(0, 51)), 0);        // left of the first line
    EXPECT_EQ(entry->GetCursorIndexAtPosition(rect, Vector2f(0, 50 + 1000)), 5); // below: on the last line
    const Vector2f b = entry->GetCursorPosition(rect, 1);
    EXPECT_EQ(entry->GetCursorIndexAtPosition(rect, Vector2f(b.x + 0.5f, 52)), 1);
}

TEST_F(TextMeshCacheTest, TextOriginsPerAnchor)
{
    const Rectf rect(10, 20, 100, 50);
    struct Case
    {
        int anchor;
        float x, y; // y less the block height for the lower rows
    };
    CachedTextMesh* upper = Get(u"x", 0);
    const float h = upper->GetHeight();
    const Case cases[] = {{0, 10, 20},
                          {1, 60, 20},
                          {2, 110, 20},
                          {3, 10, (20 + 70 - h) / 2},
                          {4, 60, (20 + 70 - h) / 2},
                          {5, 110, (20 + 70 - h) / 2},
                          {6, 10, 70 - h},
                          {7, 60, 70 - h},
                          {8, 110, 70 - h}};
    for (const Case& c : cases)
        EXPECT_EQ(Get(u"x", c.anchor)->GetTextOrigin(rect), Vector2f(c.x, c.y)) << c.anchor;
}

TEST_F(TextMeshCacheTest, AFontTextureRebuildEmptiesTheCache)
{
    Get(u"Hello");
    ASSERT_EQ(GetTextMeshCacheSize(), 1u);
    // Enough large glyphs to overflow the 256 x 256 texture.
    const std::u16string many = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    ASSERT_TRUE(font->CacheFontForText(reinterpret_cast<const uint16_t*>(many.data()), int(many.size()), 60, 0));
    EXPECT_EQ(GetTextMeshCacheSize(), 0u);
}
}

namespace
{
TEST_F(TextMeshCacheTest, ContentWrapsToTheRectangleLessALeftImage)
{
    const UTF16String text = UTF16String::FromUTF8("one two three four five six");
    const ColorRGBA32 white(255, 255, 255, 255);
    const Rectf rect(0.0f, 0.0f, 120.0f, 40.0f);
    Texture2D* image = MakeTexture<Texture2D>();
    made.push_back(image);
    image->InitTexture(80, 80, kTexFormatAlpha8);

    // Unwrapped: width 0 whatever the image, tab size 16, whole pixels,
    // alignment from the anchor.
    CachedTextMesh* plain = GetGeneratorForContent(rect, text, image, font, 5, false, true, white, 0, 0, 2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width, 0.0f);
    EXPECT_EQ(plain->tabSize, 16.0f);
    EXPECT_TRUE(plain->pixelCorrect);
    EXPECT_EQ(plain->alignment, 2);
    // Image only while wrapping: no text at all.
    EXPECT_EQ(GetGeneratorForContent(rect, text, image, font, 0, true, true, white, 0, 0, 2), nullptr);
    // An 80 x 80 image left of the text in a 40-high rectangle scales by 0.5: 40 pixels off.
    CachedTextMesh* left = GetGeneratorForContent(rect, text, image, font, 0, true, true, white, 0, 0, 0);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->width, 80.0f);
    EXPECT_LE(left->GetWidth(), 80.0f);
    // Above the text (position 1), or without an image, the whole width wraps.
    EXPECT_EQ(GetGeneratorForContent(rect, text, image, font, 0, true, true, white, 0, 0, 1)->width, 120.0f);
    EXPECT_EQ(GetGeneratorForContent(rect, text, nullptr, font, 0, true, true, white, 0, 0, 0)->width, 120.0f);
}
}
