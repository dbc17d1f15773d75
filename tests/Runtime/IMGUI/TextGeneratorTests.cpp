// The scripts' text generator over the text layout, on a static font of known
// metrics (letters 10 wide and lines 20 high at size 10, both scaling with the
// size): the best-fit search, placement by anchor and pivot, the records.
#include "Runtime/IMGUI/TextLayout/TextGenerator.h"
#include "tests/Runtime/Text/FontTestSupport.h"

namespace
{
class TextGeneratorTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        font = NewFont();
        font->SetLineSpacing(20.0f);
        font->SetFontSize(10);
        std::vector<CharacterInfo> rects;
        for (int c : {int('a'), int('b'), int(' ')})
        {
            CharacterInfo info;
            info.index = c;
            info.width = c == ' ' ? 5.0f : 10.0f;
            info.vert = Rectf(0.0f, 0.0f, info.width, -10.0f);
            info.uv = Rectf(0.0f, 0.0f, 0.25f, 0.25f);
            rects.push_back(info);
        }
        font->SetCharacterRects(rects);
        font->AwakeFromLoad(kDidLoadFromDisk);
    }

    TextGenerationParameters Parameters(Vector2f extents, int anchor = 0, Vector2f pivot = Vector2f(0.0f, 1.0f)) const
    {
        TextGenerationParameters p;
        p.color = ColorRGBA32(255, 255, 255, 255);
        p.extents = extents;
        p.anchor = anchor;
        p.pivot = pivot;
        return p;
    }

    static UTF16String Text(const char16_t* text)
    {
        return UTF16String::Borrow(reinterpret_cast<const uint16_t*>(text), int(std::char_traits<char16_t>::length(text)));
    }

    Font* font = nullptr;
    TextGenerator generator;
};

TEST_F(TextGeneratorTest, BestFitSearchesBetweenTheLimits)
{
    struct Case
    {
        const char* name;
        int size, minSize, maxSize;
        Vector2f extents;
        std::vector<int> passes;
        int used;
    };
    const Case cases[] = {
        {"fits at every size", 14, 10, 40, Vector2f(1e6f, 1e6f), {14, 28, 35, 38, 40, 40}, 40},
        {"fits at no size", 14, 10, 40, Vector2f(1.0f, 1.0f), {14, 12, 11, 14}, 14},
        // Lines 2 x size high: 60 fits up to size 30.
        {"fits up to 30", 14, 10, 40, Vector2f(1e6f, 60.0f), {14, 28, 35, 32, 30, 31, 30}, 30},
        {"the maximum below the minimum", 14, 30, 20, Vector2f(1e6f, 1e6f), {30, 30}, 30},
    };
    for (const Case& c : cases)
    {
        TextGenerationParameters p = Parameters(c.extents);
        p.fontSize = c.size;
        p.bestFit = true;
        p.minSize = c.minSize;
        p.maxSize = c.maxSize;
        EXPECT_TRUE(generator.Populate(Text(u"ab"), font, p)) << c.name;
        EXPECT_EQ(generator.GetPassSizes(), c.passes) << c.name;
        EXPECT_EQ(generator.GetFontSizeUsed(), c.used) << c.name;
    }
}

TEST_F(TextGeneratorTest, WithoutBestFitOnePassAtTheSizeAsked)
{
    TextGenerationParameters p = Parameters(Vector2f(200.0f, 100.0f));
    EXPECT_TRUE(generator.Populate(Text(u"ab"), font, p));
    EXPECT_EQ(generator.GetPassSizes(), std::vector<int>{10});
    EXPECT_EQ(generator.GetFontSizeUsed(), 10);
    p.fontSize = 20;
    EXPECT_TRUE(generator.Populate(Text(u"ab"), font, p));
    EXPECT_EQ(generator.GetPassSizes(), std::vector<int>{20});
    EXPECT_EQ(generator.GetFontSizeUsed(), 20);
}

TEST_F(TextGeneratorTest, RecordsOfOneLine)
{
    EXPECT_TRUE(generator.Populate(Text(u"ab"), font, Parameters(Vector2f(200.0f, 100.0f))));
    EXPECT_TRUE(generator.IsValid());
    // Four per character and four more.
    EXPECT_EQ(generator.GetVertices().size(), 12u);
    ASSERT_EQ(generator.GetCharacters().size(), 3u);
    EXPECT_EQ(generator.GetCharacters()[1].width, 10.0f);
    EXPECT_EQ(generator.GetRectSize(), Vector2f(200.0f, 100.0f));
    ASSERT_EQ(generator.GetLines().size(), 1u);
    EXPECT_EQ(generator.GetLines()[0].startCharacterIndex, 0);
    EXPECT_EQ(generator.GetLines()[0].height, 20);
    // The untouched vertex fields keep the default vertex's.
    const UIVertex& v = generator.GetVertices()[0];
    EXPECT_EQ(v.normal, Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(v.tangent, Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
}

// Middle centre with pivot (0.5, 0.5) centres the block on the origin: the
// line's top goes down by half the slack (100 - 20) from the upper-left place,
// and the text's middle sits at x = 0.
TEST_F(TextGeneratorTest, AnchorAndPivotPlaceTheBlock)
{
    const Vector2f extents(200.0f, 100.0f), centre(0.5f, 0.5f);
    ASSERT_TRUE(generator.Populate(Text(u"ab"), font, Parameters(extents, 0, centre)));
    const UICharInfo upperLeft = generator.GetCharacters()[0];
    ASSERT_TRUE(generator.Populate(Text(u"ab"), font, Parameters(extents, 4, centre)));
    const UICharInfo middle = generator.GetCharacters()[0];
    EXPECT_EQ(upperLeft.cursorPosition.x, -100.0f);
    EXPECT_EQ(middle.cursorPosition.x, -10.0f);
    EXPECT_EQ(upperLeft.cursorPosition.y - middle.cursorPosition.y, 40.0f);
}

// Without a vertical limit and with bounds from the text the rectangle is the
// text's own height: no slack, so a lower anchor places like an upper one.
TEST_F(TextGeneratorTest, BoundsFromTextLeaveNoSlack)
{
    TextGenerationParameters p = Parameters(Vector2f(200.0f, 100.0f), 6);
    p.verticalMode = 1;
    p.boundsFromText = true;
    ASSERT_TRUE(generator.Populate(Text(u"ab"), font, p));
    EXPECT_EQ(generator.GetRectSize(), Vector2f(200.0f, 20.0f));
    const UICharInfo lower = generator.GetCharacters()[0];
    p.anchor = 0;
    ASSERT_TRUE(generator.Populate(Text(u"ab"), font, p));
    EXPECT_EQ(generator.GetCharacters()[0].cursorPosition, lower.cursorPosition);
}

TEST_F(TextGeneratorTest, ANullFontLaysNothingOutAndKeepsTheRecords)
{
    ASSERT_TRUE(generator.Populate(Text(u"ab"), font, Parameters(Vector2f(200.0f, 100.0f))));
    EXPECT_FALSE(generator.Populate(Text(u"abab"), nullptr, Parameters(Vector2f(200.0f, 100.0f))));
    EXPECT_FALSE(generator.IsValid());
    EXPECT_EQ(generator.GetVertices().size(), 12u);
}
}
