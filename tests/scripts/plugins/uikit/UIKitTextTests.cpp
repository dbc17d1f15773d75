// The UI kit's text in the real engine: bitmap font records, the text
// layout's settings, markup, breaking, geometry and caret, and the label's
// fitting, effects and font registry, compared with values worked out from
// the rules; the markup stripper against a Python regular expression's
// answers, and a dynamic font's glyph quads against FreeType's metrics.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Text/Font.h"
#include "tests/NorvaEngine/Scripting/ScriptFixtureWorld.h"
#include "tests/Runtime/Text/FontTestSupport.h"
#include "tests/scripts/plugins/uikit/Fuzz/UIKitMarkupFuzz.h"
#include "tests/scripts/plugins/uikit/UIKitFixture.h"

namespace
{
std::string Case(const char* name, ScriptingObjectPtr argument = nullptr) { return RunCase("UIKitTextCases", name, argument); }

TEST_F(UIKit, BitmapFontRecordsKerningTrimsAndSymbols)
{
    EXPECT_EQ(Case("Kerning"), "86,-3 -3 0 0 True 1");
    // (10, 20) 8 x 12 against x 12..16: 2 cut on each side; against y up to 30: 2 off the bottom.
    EXPECT_EQ(Case("Trim"), "12 4 3 20 12 | 10");
    // 32 x 32 at (64, 0) of 256 x 256 with paddings 1 and 2.
    EXPECT_EQ(Case("Symbol"), "True (0.25, 0.875, 0.125, 0.125) 35");
}

TEST_F(UIKit, FontAssetsForwardMatchAndRelate)
{
    // B pointing back at A makes A let go; a forwarding font answers with its
    // replacement's size, material and texture size, its own data dropped;
    // without data the texture width is 1; the first matching symbol wins
    // over a longer one; a renamed symbol matches by its new sequence.
    EXPECT_EQ(Case("FontAssets"), "True True | 20 True True 256 | 1 16 | dot smile True/False False/False");
}

TEST_F(UIKit, LabelWordsAndLinks)
{
    // The word around index 3 of "ab cd"; none at the space or past the end;
    // the link target around an index inside it, none after its end; markup stripped.
    EXPECT_EQ(Case("WordsAndLinks"), "cd True True | shop none | bold");
}

TEST_F(UIKit, LayoutPixelSizeRoundsHalvesToEven)
{
    EXPECT_EQ(Case("DensityPixelSize"), "8");
    // The layout's rounding without the library call gives the engine's answers.
    EXPECT_EQ(Case("Rounding"), "0 of 32004");
}

TEST_F(UIKit, MarkupColoursAndTagsThatAreText)
{
    // Red over alpha 0.5, premultiplied: every channel, alpha too, times 0.5.
    EXPECT_EQ(Case("PremultipliedTag"), "True 8 0.5 0 0 0.25");
    EXPECT_EQ(Case("Tags"), "False 0 [a[G0FF00]b] [xy] [] True FF8000 80");
}

// Texts with and without tags, and what a regular expression written from the
// tag rules keeps of them (tests/scripts/plugins/uikit/remove_tags_oracle.py).
TEST_F(UIKit, RemovingTagsAgreesWithTheRegularExpression)
{
    std::ifstream cases(NORVA_REMOVE_TAGS_CASES);
    ASSERT_TRUE(cases.good()) << NORVA_REMOVE_TAGS_CASES;
    auto unescape = [](const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i)
        {
            if (s[i] == '\\' && i + 1 < s.size())
                out += s[++i] == 'n' ? '\n' : s[i];
            else
                out += s[i];
        }
        return out;
    };
    std::string line;
    int checked = 0;
    while (std::getline(cases, line))
    {
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string text = unescape(line.substr(0, tab));
        const std::string kept = unescape(line.substr(tab + 1));
        EXPECT_EQ(Case("RemoveTagsOf", ManagedString(text.c_str())), kept) << "of " << line.substr(0, tab);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// The fuzz entry's checks over texts made of markup pieces, letters, spaces,
// line feeds and eastern characters (the fuzzer itself runs in the clang tree).
TEST_F(UIKit, MarkupFuzzEntryHoldsOnPiecedTexts)
{
    FuzzUIKitMarkupInitialize(nullptr, nullptr, nullptr);
    const char* const pieces[] = {"[-]",   "[b]",    "[/i]",     "[u]",          "[s]",  "[sub]", "[/sup]",
                                  "[url=", "[/url]", "[FF8000]", "[ff8000aa]",   "[7f]", ":)",    " ",
                                  "\n",    "word",   "W",        "\xff\x00\x30", "[",    "]",     "x"};
    unsigned state = 83;
    for (int n = 0; n < 400; ++n)
    {
        std::string bytes;
        const int count = int(state % 40);
        for (int k = 0; k < count; ++k)
        {
            state = state * 1103515245u + 12345u;
            bytes += pieces[(state >> 8) % (sizeof(pieces) / sizeof(pieces[0]))];
        }
        state = state * 1103515245u + 12345u;
        const std::string broken = FuzzUIKitMarkupOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(broken, "") << "for " << bytes;
        if (!broken.empty())
            break;
    }
}

TEST_F(UIKit, LineBreakingAndMeasuring)
{
    // A line step of 0.5 breaks nothing; 40 high at a step of 20 holds two lines.
    EXPECT_EQ(Case("LineSteps"), "0.5 False [] | 20 False [AA|BB]");
    // Advances of 10 in 45: whole words move down; a word alone is broken inside
    // (a line feed inserted, or none when the character count is kept).
    EXPECT_EQ(Case("Wrapping"), "True [ab|cd|efgh] False [abcd|efgh] [abcdefgh] 20x32");
    // The space is kept: "ab ee", and five characters for five with the count kept.
    EXPECT_EQ(Case("BreakKeepsSpaces"), "[ab ee] [EE|EE] [EE|EE]");
}

TEST_F(UIKit, GlyphQuadsAlignmentAndCaret)
{
    // Plain 4, bold 16, bold underlined 32; a space nothing, an underlined space
    // its empty quad and a bar; the colour stack is empty afterwards.
    EXPECT_EQ(Case("GlyphPasses"), "4 16 32 0 8 0 stack 0");
    // 100 centred in 301 moves 100.5; 101 in 300 moves 99.5 + 0.5; right in 300 by 200.
    EXPECT_EQ(Case("Centring"), "100.5 200.5 | 100 | 200");
    // Advances of 10: start 5, end 2 highlights characters 2..4 with the caret at 2.
    EXPECT_EQ(Case("Selection"), "highlight 20..50 caret 19..21 rows -16..0 | 0 9..11 | 0,1,1,2,2,3 | 2 0");
}

TEST_F(UIKit, LabelSizesFittingAndGrowth)
{
    EXPECT_EQ(Case("FontSizes"), "256 0 0 Right Center");
    // Never fitting, the sizes tried go down by two: from 16 the last is 2 (one
    // line of advances 1.25 in 2), from 15 it is 1 (two lines of 0.67, the
    // character count kept).
    EXPECT_EQ(Case("ShrinkEven"), "2 [AA]");
    EXPECT_EQ(Case("ShrinkOdd"), "1 [AAAAAA]");
    // Six advances of 13 at 13/10: 101.4 wide, 101 rounded, 102 even; 13 high, 14.
    EXPECT_EQ(Case("GrowFreely"), "101.4 -> 102 x 14");
}

TEST_F(UIKit, ShadowsAndOutlinesCopyThePrintedQuads)
{
    // A quad at (10, 10): the shadow at (11, 9) first, then the glyph; the
    // outline's four copies in order of creation, then the glyph ("s": the
    // effect's black).
    EXPECT_EQ(Case("Effects"), "4 (10, 10) | 8 (11, 9)s (10, 10) | 20 (11, 9)s (9, 11)s (11, 11)s (9, 9)s (10, 10)");
}

TEST_F(UIKit, FontRebuildCallbackStaysWhileALabelUsesTheFont)
{
    ScriptingObjectPtr font = ObjectToScriptingObject(UIKitDynamicFont());
    Case("BuildSharedFont", font);
    Steps(1);
    EXPECT_EQ(Case("SharedFontUse"), "set 2 set 1 none False set");
}

// FreeType's unhinted glyphs at 16 pixels, placed the way the layout places
// an engine font's glyphs: the quad relative to the line top from the bitmap's
// offsets and the face's ascent, lowered by the baseline shift that the
// closing parenthesis gives, the pen moved by the rounded advances.
TEST_F(UIKit, DynamicGlyphQuadsFollowFreeType)
{
    Font* engineFont = UIKitDynamicFont();
    const std::string got = Case("DynamicGlyphs", ObjectToScriptingObject(engineFont));
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, DejaVuSansPath().c_str(), 0, &face), 0);
    FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
    const float ascent = engineFont->GetAscent();
    struct Box
    {
        float x, y, width, height, advance;
    };
    auto box = [&](char c) {
        FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
        const FT_GlyphSlot g = face->glyph;
        return Box{float(g->bitmap_left), float(g->bitmap_top) - ascent, float(g->bitmap.width), -float(g->bitmap.rows),
                   float(std::floor(double(g->advance.x) / 64.0 + 0.5))};
    };
    const Box probe = box(')');
    const float top = probe.y + probe.height;
    const float shift = std::nearbyint(top + (16.0f - top + probe.y) * 0.5f);
    char text[512];
    std::snprintf(text, sizeof text, "%g", shift);
    std::string want = text;
    float pen = 0.0f;
    for (char c : std::string("Hello"))
    {
        const Box b = box(c);
        const float low = b.y + b.height - shift;
        std::snprintf(text, sizeof text, " %g,%g,%g,%g", std::nearbyint(b.x) + pen, std::nearbyint(low),
                      std::nearbyint(b.x + b.width) + pen, std::nearbyint(low - b.height));
        want += text;
        pen += b.advance;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_EQ(got, want);
}
}
