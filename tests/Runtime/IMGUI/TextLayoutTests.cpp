// The text layout on a static font of known metrics (letters 10 wide, 'W' 50,
// a space 5, lines 20 high): quads and their texture corners, word wrap, tabs,
// newlines, alignment, kerning, the character limit and markup; and the
// markup parser on its own.
#include <random>
#include "Runtime/IMGUI/TextLayout/TextFormatting.h"
#include "Runtime/IMGUI/TextLayout/TextLayout.h"
#include "tests/Runtime/Text/FontTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
class TextLayoutTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        font = NewFont();
        font->SetLineSpacing(20.0f);
        font->SetFontSize(10);
        std::vector<CharacterInfo> rects;
        auto add = [&](int c, float width, Rectf uv = Rectf(0.5f, 0.75f, 0.25f, -0.125f)) {
            CharacterInfo info;
            info.index = c;
            info.width = width;
            info.vert = Rectf(1.0f, 8.0f, width - 2.0f, -10.0f);
            info.uv = uv;
            rects.push_back(info);
        };
        for (int c = 'a'; c <= 'z'; ++c)
            add(c, 10.0f);
        for (int c = 'A'; c <= 'Z'; ++c)
            add(c, c == 'W' ? 50.0f : 10.0f);
        add(' ', 5.0f);
        add('<', 10.0f);
        add('>', 10.0f);
        add('/', 10.0f);
        font->SetCharacterRects(rects);
        font->AwakeFromLoad(kDidLoadFromDisk);
    }

    struct Result
    {
        std::vector<UIVertex> vertices;
        std::vector<Vector2f> cursors;
        std::vector<int> lineStarts;
        std::vector<float> lineHeights;
        std::vector<uint16_t> indices;
        Rectf bounds;
        int characters = 0;
        bool fits = false;
        // x of a character's first vertex (its left edge less the bearing of 1).
        float X(int i) const { return vertices[size_t(4 * i)].position.x - 1.0f; }
        float Y(int i) const { return cursors[size_t(i)].y; }
    };

    Result Layout(const std::u16string& text, float wrapWidth = 0.0f, int alignment = 0, int tabSize = 4, bool richText = false)
    {
        Result r;
        const UTF16String utf16 = UTF16String::Borrow(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()));
        TextLayout layout(utf16, *font, ColorRGBA32(10, 20, 30, 40), 0, Vector2f(wrapWidth, 1e30f), richText, 0, 1.0f, alignment,
                          tabSize, false, 1.0f, false, r.vertices);
        layout.Prepare();
        r.fits = layout.Run();
        r.cursors = layout.GetCursorPositions();
        r.lineStarts = layout.GetLineStarts();
        r.lineHeights = layout.GetLineHeights();
        r.indices = layout.GetIndices(0);
        r.bounds = layout.GetBounds();
        r.characters = layout.GetCharacterCount();
        return r;
    }

    Font* font = nullptr;
};

TEST_F(TextLayoutTest, AnEmptyTextIsOneEmptyLine)
{
    const Result r = Layout(u"");
    ASSERT_EQ(r.vertices.size(), 4u);
    for (const UIVertex& v : r.vertices)
        EXPECT_EQ(v.position, Vector3f(0, 0, 0));
    EXPECT_EQ(r.cursors, std::vector<Vector2f>{Vector2f(0, 0)});
    EXPECT_EQ(r.bounds, Rectf(0, 0, 0, 20));
    EXPECT_EQ(r.lineStarts, std::vector<int>{0});
}

TEST_F(TextLayoutTest, QuadsFollowThePenTheBearingsAndTheTexture)
{
    const Result r = Layout(u"ab");
    // b: pen at (10, 0); vert (1, 8, 8, -10): corners top-left, top-right, bottom-right, bottom-left.
    const Vector3f expected[4] = {Vector3f(11, -8, 0), Vector3f(19, -8, 0), Vector3f(19, 2, 0), Vector3f(11, 2, 0)};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r.vertices[size_t(4 + k)].position, expected[k]) << k;
    const Vector2f uvs[4] = {Vector2f(0.5f, 0.625f), Vector2f(0.75f, 0.625f), Vector2f(0.75f, 0.75f), Vector2f(0.5f, 0.75f)};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r.vertices[size_t(4 + k)].uv0, uvs[k]) << k;
    EXPECT_EQ(r.vertices[4].color, ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(r.indices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    EXPECT_EQ(r.bounds, Rectf(0, 0, 20, 20));

    // A glyph stored transposed swaps the texture corners of v0 and v2.
    std::vector<CharacterInfo> rects = font->GetCharacterRects();
    for (CharacterInfo& info : rects)
        info.flipped = info.index == 'b';
    font->SetCharacterRects(rects);
    const Result flipped = Layout(u"ab");
    EXPECT_EQ(flipped.vertices[4].uv0, Vector2f(0.75f, 0.75f));
    EXPECT_EQ(flipped.vertices[6].uv0, Vector2f(0.5f, 0.625f));
}

TEST_F(TextLayoutTest, WordWrapMovesTheWordAndLeavesTheSpaceOut)
{
    // "a b" is 25 wide; at 24 b moves to the next line at x = 0.
    const Result r = Layout(u"a b", 24.0f);
    EXPECT_EQ(r.lineStarts, (std::vector<int>{0, 2}));
    EXPECT_EQ(r.X(2), 0.0f);
    EXPECT_EQ(r.Y(2), 20.0f);
    EXPECT_EQ(r.bounds, Rectf(0, 0, 15, 40)); // the widest line counts the space
    // The first line is aligned by a alone.
    EXPECT_EQ(Layout(u"a b", 24.0f, 2).X(0), -10.0f);

    // A word wider than the wrap width breaks before the character that overflows.
    const Result word = Layout(u"abcdef", 35.0f);
    EXPECT_EQ(word.lineStarts, (std::vector<int>{0, 3}));
    EXPECT_EQ(word.X(3), 0.0f);
    EXPECT_EQ(word.Y(5), 20.0f);

    // A character wider than the wrap width starting a line: an empty line, then it alone.
    const Result wide = Layout(u"W", 30.0f);
    EXPECT_EQ(wide.lineStarts, (std::vector<int>{0, 0}));
    EXPECT_EQ(wide.lineHeights.size(), 2u);
    EXPECT_EQ(wide.Y(0), 20.0f);
    EXPECT_EQ(wide.bounds.height, 40.0f);
}

TEST_F(TextLayoutTest, TabStops)
{
    struct Case
    {
        std::u16string text;
        float wrap;
        int character; // the character after the tab
        float x, y;
    };
    // Tab stops every 8 spaces of 5: 40.
    const Case cases[] = {
        {u"\tx", 0.0f, 1, 0.0f + 40.0f, 0.0f},
        {u"abcd\tx", 0.0f, 5, 80.0f, 0.0f},
        {u"abcdefg\tx", 100.0f, 8, 80.0f, 0.0f},     // a tab at 70 moves to 80
        {u"abcdefgh a\tx", 100.0f, 11, 0.0f, 20.0f}, // at 95 the next stop, 120, ends the line
    };
    for (const Case& c : cases)
    {
        const Result r = Layout(c.text, c.wrap, 0, 8);
        EXPECT_EQ(r.X(c.character), c.x) << int(c.text.size());
        EXPECT_EQ(r.Y(c.character), c.y) << int(c.text.size());
    }
}

TEST_F(TextLayoutTest, NewlinesCloseLines)
{
    const Result r = Layout(u"a\nb");
    EXPECT_EQ(r.lineStarts, (std::vector<int>{0, 2}));
    EXPECT_EQ(r.Y(2), 20.0f);
    EXPECT_EQ(r.X(2), 0.0f);
    EXPECT_EQ(r.bounds, Rectf(0, 0, 10, 40));
    // Carriage returns are ordinary characters (this font has none: width 0).
    const Result cr = Layout(u"a\rb");
    EXPECT_EQ(cr.lineStarts, std::vector<int>{0});
}

TEST_F(TextLayoutTest, AlignmentMovesEachLine)
{
    const Result centred = Layout(u"ab\nabcd", 0.0f, 1);
    EXPECT_EQ(centred.X(0), -10.0f);
    EXPECT_EQ(centred.X(3), -20.0f);
    EXPECT_EQ(centred.bounds, Rectf(-20, 0, 40, 40));
    const Result right = Layout(u"ab\nabcd", 0.0f, 2);
    EXPECT_EQ(right.X(1), -10.0f);
    EXPECT_EQ(right.X(6), -10.0f);
    EXPECT_EQ(right.bounds, Rectf(-40, 0, 40, 40));
}

TEST_F(TextLayoutTest, KerningReachesAcrossSpaces)
{
    font->SetKerningValues({{'A', 'V', -2.0f}});
    EXPECT_EQ(Layout(u"AV").X(1), 8.0f);
    EXPECT_EQ(Layout(u"A V").X(2), 13.0f);
    EXPECT_EQ(Layout(u"VA").X(1), 10.0f);
}

TEST_F(TextLayoutTest, TheCharacterLimit)
{
    const std::u16string full(16382, u'a');
    EXPECT_EQ(Layout(full).characters, 16382);
    const Result over = Layout(full + u"b");
    EXPECT_EQ(over.characters, 16382);
    EXPECT_EQ(over.vertices.size(), 4u * 16382u + 4u);
    EXPECT_EQ(Layout(u"abc").characters, 3);
}

TEST_F(TextLayoutTest, TheVertexArrayIsWholeWhateverItHeldAndWhereverTheRunStops)
{
    const auto layout = [&](const std::u16string& text, std::vector<UIVertex>& vertices, float height, bool run) {
        const UTF16String utf16 = UTF16String::Borrow(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()));
        TextLayout layout(utf16, *font, ColorRGBA32(10, 20, 30, 40), 0, Vector2f(24.0f, height), false, 0, 1.0f, 0, 4, false,
                          1.0f, false, vertices);
        layout.Prepare();
        if (run)
            layout.Run();
        return layout.GetVertexCount();
    };
    const auto isZero = [](const UIVertex& v) {
        return v.position == Vector3f(0, 0, 0) && v.uv0 == Vector2f(0, 0) && v.color == ColorRGBA32(0, 0, 0, 0) &&
               v.normal == Vector3f(0, 0, 0);
    };
    UIVertex marked;
    marked.position = Vector3f(9, 9, 9);
    marked.normal = Vector3f(1, 2, 3);

    // A run stopped by the height: the characters it did not reach stay zero.
    std::vector<UIVertex> stopped;
    const std::u16string words = u"a b c d e f g h";
    const int written = layout(words, stopped, 30.0f, true);
    ASSERT_EQ(stopped.size(), 4 * words.size() + 4);
    ASSERT_LT(size_t(written) + 8, stopped.size());
    for (size_t i = size_t(written) + 4; i < stopped.size(); ++i)
        EXPECT_TRUE(isZero(stopped[i])) << i;

    // Prepared and never run: zeros of the full size once the layout is gone.
    std::vector<UIVertex> unrun;
    layout(u"abc", unrun, 1e30f, false);
    ASSERT_EQ(unrun.size(), 16u);
    for (const UIVertex& v : unrun)
        EXPECT_TRUE(isZero(v));

    // A longer array is cut to size; its vertices keep what the layout does not write.
    std::vector<UIVertex> longer(100, marked);
    layout(u"ab", longer, 1e30f, true);
    ASSERT_EQ(longer.size(), 12u);
    EXPECT_EQ(longer[4].position, Vector3f(11, -8, 0));
    for (const UIVertex& v : longer)
        EXPECT_EQ(v.normal, Vector3f(1, 2, 3));

    // A shorter one keeps its vertices' other channels and grows with zeros.
    std::vector<UIVertex> shorter(5, marked);
    layout(u"abc", shorter, 1e30f, true);
    ASSERT_EQ(shorter.size(), 16u);
    for (size_t i = 0; i < shorter.size(); ++i)
        EXPECT_EQ(shorter[i].normal, i < 5 ? Vector3f(1, 2, 3) : Vector3f(0, 0, 0)) << i;
    EXPECT_EQ(shorter[4].position, Vector3f(11, -8, 0));
}

TEST_F(TextLayoutTest, MarkupIsSkippedAndApplied)
{
    const Result r = Layout(u"a<color=red>b</color>c", 0.0f, 0, 4, true);
    EXPECT_EQ(r.X(12), 10.0f); // b right after a
    EXPECT_EQ(r.X(21), 20.0f);
    EXPECT_EQ(r.vertices[size_t(4 * 12)].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(r.vertices[size_t(4 * 21)].color, ColorRGBA32(10, 20, 30, 40));
    // Tag characters sit at the pen and draw nothing.
    EXPECT_EQ(r.vertices[size_t(4 * 3)].position, Vector3f(10, 0, 0));
    EXPECT_EQ(r.indices.size(), 18u);
    // Without rich text the tags are text.
    EXPECT_EQ(Layout(u"a<color=red>b</color>c").X(12), 110.0f); // "=" is not in this font

    // Material indices: eight at most.
    LogCapture log;
    std::vector<UIVertex> vertices;
    const std::u16string text = u"<material=9>a</material>";
    const UTF16String utf16 = UTF16String::Borrow(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()));
    TextLayout layout(utf16, *font, ColorRGBA32(), 0, Vector2f(0, 1e30f), true, 0, 1.0f, 0, 4, false, 1.0f, false, vertices);
    layout.Prepare();
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Only 8 materials are allowed per TextMesh.");
    EXPECT_EQ(layout.GetMaterialCount(), 1);
}

TEST_F(TextLayoutTest, SpacesAdvanceByTheSpaceOfTheirSize)
{
    // A dynamic font: the space's advance at each size markup gives.
    Font* dynamic = NewDynamicFont({"DejaVu Sans"}, 16);
    dynamic->SetLineSpacing(19.0f);
    const std::u16string text = u"a b<size=32>c d<b>e f</b></size> g";
    const UTF16String utf16 = UTF16String::Borrow(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()));
    std::vector<UIVertex> vertices;
    TextLayout layout(utf16, *dynamic, ColorRGBA32(), 0, Vector2f(0, 1e30f), true, 0, 1.0f, 0, 4, false, 1.0f, false, vertices);
    layout.Prepare();
    ASSERT_TRUE(layout.Run());
    const std::vector<Vector2f>& cursors = layout.GetCursorPositions();
    const std::vector<std::pair<int, int>> spaces = {{0, 0}, {32, 0}, {32, kFontStyleBold}, {0, 0}};
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != u' ')
            continue;
        ASSERT_LT(next, spaces.size());
        const auto [size, style] = spaces[next++];
        const float advance = dynamic->GetCharacterWidth(' ', size, style);
        EXPECT_GT(advance, 0.0f) << i;
        EXPECT_EQ(cursors[i + 1].x - cursors[i].x, advance) << i;
    }
    EXPECT_EQ(next, spaces.size());
}

TEST_F(TextLayoutTest, ALongTextFindsTheEntriesItsPiecesFind)
{
    auto layOut = [](Font& f, const std::u16string& text) {
        const UTF16String utf16 = UTF16String::Borrow(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()));
        std::vector<UIVertex> vertices;
        TextLayout layout(utf16, f, ColorRGBA32(), 0, Vector2f(0, 1e30f), true, 0, 1.0f, 0, 4, false, 1.0f, false, vertices);
        layout.Prepare();
        layout.Run();
        return vertices;
    };
    auto repeat = [](const std::u16string& piece, int& count) {
        std::u16string text;
        for (count = 0; text.size() < 600; ++count)
            text += piece;
        return text;
    };
    // A dynamic font: each character's texture corners at its size and style,
    // as the piece alone (too short to keep what it found) gets them.
    Font* dynamic = NewDynamicFont({"DejaVu Sans"}, 16);
    dynamic->SetLineSpacing(19.0f);
    const std::u16string piece = u"ab\u0416<size=32>ab\u0416 <b>a\u0436</b></size>c";
    const std::vector<UIVertex> one = layOut(*dynamic, piece);
    int pieces = 0;
    const std::vector<UIVertex> all = layOut(*dynamic, repeat(piece, pieces));
    for (int r = 0; r < pieces; ++r)
        for (size_t v = 0; v < 4 * piece.size(); ++v)
            ASSERT_EQ(all[r * 4 * piece.size() + v].uv0, one[v].uv0) << r << " " << v;

    // A static font refuses every sized character each time, as in the piece.
    const std::u16string refused = u"ab<size=20>cd</size>";
    LogCapture log;
    layOut(*font, refused);
    const size_t errors = log.Entries().size();
    EXPECT_GT(errors, 0u);
    layOut(*font, repeat(refused, pieces));
    EXPECT_EQ(log.Entries().size(), errors * size_t(pieces + 1));
}

struct MarkupCase
{
    const char* name;
    std::u16string text;
    float scale;
    std::vector<std::tuple<int, int, int>> changes; // start, length, flags
};

TEST(TextFormattingTest, TagsNestingAndValues)
{
    const std::vector<MarkupCase> cases = {
        {"bold", u"<b>x</b>", 1.0f, {{0, 3, 1}, {4, 4, 1 | 0x8000}}},
        {"unclosed bold", u"<b>x", 1.0f, {}},
        {"crossed", u"<b><i>x</b></i>", 1.0f, {}},
        {"capitals", u"<B><Size=5>x</SIZE></b>", 1.0f, {{0, 3, 1}, {3, 8, 8}, {12, 7, 8 | 0x8000}, {19, 4, 1 | 0x8000}}},
        {"image", u"<quad size=4 width=2 height=1>", 1.0f, {{0, 30, 0x28}, {0, 0, 0x28 | 0x8000}}},
        {"closed image", u"<quad size=4></quad>", 1.0f, {}},
        {"attribute word", u"<width>", 1.0f, {}},
        {"bold with a value", u"<b=1>x</b>", 1.0f, {{0, 3, 1}, {6, 4, 1 | 0x8000}}},
        {"word at the end", u"<b", 1.0f, {}},
        {"unknown", u"<u>x</u>", 1.0f, {}},
    };
    for (const MarkupCase& c : cases)
    {
        const UTF16String text = UTF16String::Borrow(reinterpret_cast<const uint16_t*>(c.text.data()), int(c.text.size()));
        TextFormatChanges changes;
        ParseFormatChanges(text, changes, c.scale);
        std::vector<std::tuple<int, int, int>> got;
        for (const TextFormatChange& change : changes)
            got.emplace_back(change.start, change.length, change.flags);
        EXPECT_EQ(got, c.changes) << c.name;
    }
}

TEST(TextFormattingTest, ColoursSizesAndImages)
{
    struct Colour
    {
        std::string value;
        ColorRGBA32 color;
    };
    const Colour colours[] = {
        {"#fff", ColorRGBA32(255, 255, 255, 255)},         {"#f008", ColorRGBA32(255, 0, 0, 0x88)},
        {"#102030", ColorRGBA32(0x10, 0x20, 0x30, 255)},   {"#10203040", ColorRGBA32(0x10, 0x20, 0x30, 0x40)},
        {"#12345", ColorRGBA32(255, 255, 255, 255)},       {"ReD", ColorRGBA32(255, 0, 0, 255)},
        {"lightblue", ColorRGBA32(0xad, 0xd8, 0xe6, 255)}, {"nocolour", ColorRGBA32(255, 255, 255, 255)},
    };
    for (const Colour& c : colours)
        EXPECT_EQ(ParseTagColor(c.value), c.color) << c.value;

    auto parse = [](const std::u16string& s, float scale) {
        TextFormatChanges changes;
        ParseFormatChanges(UTF16String::Borrow(reinterpret_cast<const uint16_t*>(s.data()), int(s.size())), changes, scale);
        return changes;
    };
    TextFormatChanges quoted = parse(u"<color='blue'>x</color>", 1.0f);
    ASSERT_EQ(quoted.size(), 2u);
    EXPECT_EQ(quoted[0].color, ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(parse(u"<color=\"#00ff00\">x</color>", 1.0f)[0].color, ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(parse(u"<size=10>x</size>", 2.0f)[0].size, 20);
    TextFormatChanges image = parse(u"<quad material=2 size=30 x=0.5 y=0.25 width=0.5 height=0.5 color=red>", 2.0f);
    ASSERT_EQ(image.size(), 2u);
    EXPECT_EQ(image[0].material, 2);
    EXPECT_EQ(image[0].size, 30); // image sizes are not scaled
    EXPECT_EQ(image[0].imageRect, Rectf(0.5f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(image[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(image[0].flags, 0x20 | 0x10 | 0x8 | 0x4);
}
}

namespace
{
// Markup-heavy texts edited at random and laid out with rich text on, wrapping
// and tabs: every index the layout keeps stays inside its arrays (the sanitizer
// build checks the reads), and a text's vertices cover all its characters.
TEST_F(TextLayoutTest, EditedMarkupLaysOutWithinBounds)
{
    const std::vector<std::u16string> seeds = {
        u"<b>bold <i>both</i></b> <color=#ff00ff80>c</color>\tt<size=30>big</size>\n",
        u"<quad material=3 size=20 x=0.1 y=0.2 width=0.3 height=0.4 color=red>after <material=2>m</material>",
        u"<color='blue'>a</color><size=0>z</size><b=1>x</b></b><i><b></i></b>",
    };
    std::mt19937 random(53);
    for (int run = 0; run < 3000; ++run)
    {
        std::u16string text = seeds[size_t(run) % seeds.size()];
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const size_t at = random() % text.size();
            const char16_t pick[] = {u'<', u'>', u'/', u'=', u' ', u'\t', u'\n', u'"', u'#', u'b', u'q', u'9'};
            switch (random() % 3)
            {
            case 0:
                text[at] = pick[random() % 12];
                break;
            case 1:
                text.erase(at, 1 + random() % 5);
                break;
            default:
                text.insert(at, 1, pick[random() % 12]);
                break;
            }
        }
        const Result r = Layout(text, float(random() % 200), int(random() % 3), 4, true);
        ASSERT_TRUE(std::isfinite(r.bounds.width)) << run;
        ASSERT_EQ(r.vertices.size(), 4 * text.size() + 4) << run;
        ASSERT_EQ(r.cursors.size(), text.size() + 1) << run;
        for (uint16_t index : r.indices)
            ASSERT_LT(index, r.vertices.size()) << run;
    }
}
}
