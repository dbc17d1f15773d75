// The shader language scanner on its own: keyword case, start conditions,
// numbers, names, comments, line counting and the directive lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/Tintscript/internal/ParseContext.h"
#include "TintscriptGrammar.hpp"

using namespace Tintscript;

namespace
{
// Runs the scanner once over a text and keeps the result for the tests to query. Members are
// initialised in declaration order, so errors, shader and strings have to stay above the context
// that is built from them.
struct Scan
{
    ShaderErrors errors;
    ParserShader shader;
    StackAllocator strings{0x8000, "ALLOC_TEMP_STRINGS"};
    ParseContext context{errors, shader, 8, strings};
    std::vector<ScannedToken> tokens;

    // The length is passed along with the pointer, so a NUL byte inside the text reaches the
    // scanner instead of cutting the string short beforehand.
    explicit Scan(const std::string& text) { tokens = ScanTokens(context, text.data(), text.size()); }

    // The closing 0 that marks the end of input is a token too, which is why the expected lists
    // end with it.
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const ScannedToken& token : tokens)
            kinds.push_back(token.token);
        return kinds;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const ShaderErrors::Entry& entry : errors.GetEntries())
            messages.push_back(entry.message + "@" + std::to_string(entry.line) + (entry.warning ? "w" : ""));
        return messages;
    }
};

struct TokenCase
{
    const char* text;
    std::vector<int> kinds; // ending with 0
};

class TokenSequence : public testing::TestWithParam<TokenCase>
{
};

// The error list has to stay empty as well, so a text that logs a warning or an error cannot be a
// case here even if its tokens are right.
TEST_P(TokenSequence, ScansAsExpected)
{
    Scan scan(GetParam().text);
    EXPECT_EQ(scan.Kinds(), GetParam().kinds) << GetParam().text;
    EXPECT_TRUE(scan.errors.GetEntries().empty());
}

// There is no exponent form, so "1.5e3" is the number 1.5 and the word e3. The blank in "[
// _Color]" stops it from being one bracket name. The last case fixes that bytes above 127 come out
// as positive values, 0xC3 and 0xA9, not sign-extended ones.
INSTANTIATE_TEST_SUITE_P(
    Keywords, TokenSequence,
    testing::Values(
        TokenCase{"SubShader", {TOK_SUBSHADER, 0}},
        TokenCase{"subshader SUBSHADER sUbShAdEr", {TOK_SUBSHADER, TOK_SUBSHADER, TOK_SUBSHADER, 0}},
        // Words of other conditions are identifiers in main.
        TokenCase{"LEqual Combine Keep", {TOK_IDENTIFIER, TOK_IDENTIFIER, TOK_IDENTIFIER, 0}},
        TokenCase{"ZTest LEqual LEqual", {TOK_ZTEST, TOK_COMPARE, TOK_IDENTIFIER, 0}},
        // After ZTest the main words still scan; the condition ends at a comparison.
        TokenCase{"ZTest Off Cull Back", {TOK_ZTEST, TOK_OFF, TOK_CULL, TOK_CULL_MODE, 0}}, TokenCase{"+1", {'+', TOK_NUMBER, 0}},
        TokenCase{"1.5e3", {TOK_NUMBER, TOK_IDENTIFIER, 0}}, TokenCase{"[ _Color]", {'[', TOK_IDENTIFIER, ']', 0}},
        TokenCase{"On True Off False", {TOK_ON, TOK_ON, TOK_OFF, TOK_OFF, 0}}, TokenCase{"Float Int", {TOK_FLOAT, TOK_FLOAT, 0}},
        // A comment nests; what follows it scans normally.
        TokenCase{"/* a /* b */ c */ Pass", {TOK_PASS, 0}}, TokenCase{"// Pass\nPass", {TOK_PASS, 0}},
        // "Pass" in a stencil block is the stencil word; the block's brace ends it.
        TokenCase{"Stencil { Pass Keep Comp Always } Pass",
                  {TOK_STENCIL, '{', TOK_STENCILPASS, TOK_STENCIL_OP, TOK_COMP, TOK_COMPARE, '}', TOK_PASS, 0}},
        TokenCase{"Fog { Mode Off Color [_C] } Color",
                  {TOK_FOG, '{', TOK_MODE, TOK_FOG_MODE, TOK_COLOR, TOK_BRACKET_NAME, '}', TOK_COLOR, 0}},
        // "Bind" enters the channel names: "Color" is a channel there.
        TokenCase{"Bind \"color\", Color Color", {TOK_BIND, TOK_STRING, ',', TOK_CHANNEL, TOK_COLOR, 0}},
        // A dimension keyword enters the texture stage, whose brace leaves it.
        TokenCase{"2D ) = \"white\" { TexGen CubeNormal } Range",
                  {TOK_DIMENSION, ')', '=', TOK_STRING, '{', TOK_TEXGEN, TOK_TEXGEN_MODE, '}', TOK_RANGE, 0}},
        TokenCase{
            "SetTexture [_A] { Combine One - Texture * Primary Double }",
            {TOK_SETTEXTURE, TOK_BRACKET_NAME, '{', TOK_COMBINE, TOK_ONE, '-', TOK_SOURCE, '*', TOK_SOURCE, TOK_DOUBLE, '}', 0}},
        // Colour material skips what is not its word.
        TokenCase{"ColorMaterial x y AmbientAndDiffuse Pass", {TOK_COLORMATERIAL, TOK_COLOR_MATERIAL_MODE, TOK_PASS, 0}},
        TokenCase{"\xC3\xA9", {0xC3, 0xA9, 0}}));

TEST(TintscriptLexer, NumbersReadAsFloats)
{
    // Seven values and words plus the end make eight tokens, as 1.5e3 splits in two. The last
    // number lies far above the float maximum of about 3.4e38 and becomes infinity, not an error.
    Scan scan("-.5 1.5e3 2. 0.1 -7 99999999999999999999999999999999999999999999");
    ASSERT_EQ(scan.tokens.size(), 8u);
    EXPECT_EQ(scan.tokens[0].number, -0.5f);
    EXPECT_EQ(scan.tokens[1].number, 1.5f);
    EXPECT_EQ(scan.tokens[2].text, "e3");
    EXPECT_EQ(scan.tokens[3].number, 2.0f);
    EXPECT_EQ(scan.tokens[4].number, 0.1f);
    EXPECT_EQ(scan.tokens[5].number, -7.0f);
    EXPECT_TRUE(std::isinf(scan.tokens[6].number));
}

// The text is kept without its brackets, and inner blanks survive. A blank straight after the
// opening bracket is different: the token table above shows it breaking the name into separate
// tokens.
TEST(TintscriptLexer, BracketNamesTakeBlanksAndDots)
{
    Scan scan("[_Color] [_Main Tex] [a.b]");
    ASSERT_EQ(scan.Kinds(), (std::vector<int>{TOK_BRACKET_NAME, TOK_BRACKET_NAME, TOK_BRACKET_NAME, 0}));
    EXPECT_EQ(scan.tokens[0].text, "_Color");
    EXPECT_EQ(scan.tokens[1].text, "_Main Tex");
    EXPECT_EQ(scan.tokens[2].text, "a.b");
}

// With one blank, "Previous Alpha" is a single source of code 4. With two blanks the match stops
// after "Previous", code 0, and "Alpha" is left over as an identifier. The lower-case pair shows
// that the joined form ignores case too.
TEST(TintscriptLexer, SourcesTakeExactlyOneBlankBeforeAlpha)
{
    Scan scan("SetTexture [_A] { Previous Alpha Previous  Alpha primary alpha }");
    ASSERT_EQ(scan.Kinds(), (std::vector<int>{TOK_SETTEXTURE, TOK_BRACKET_NAME, '{', TOK_SOURCE, TOK_SOURCE, TOK_IDENTIFIER,
                                              TOK_SOURCE, '}', 0}));
    EXPECT_EQ(scan.tokens[3].code, 4);
    EXPECT_EQ(scan.tokens[4].code, 0);
    EXPECT_EQ(scan.tokens[5].text, "Alpha");
    EXPECT_EQ(scan.tokens[6].code, 7);
}

// The words in front of a keyword only bring the scanner into the condition where that keyword is
// known, such as Bind and a string before a channel name. Only the last real token is compared.
TEST(TintscriptLexer, ValuedKeywords)
{
    struct Case
    {
        const char* text;
        int token;
        int code;
    };
    const Case cases[] = {
        {"ColorMask RGB", TOK_COLOR_MASK, 14},
        {"ColorMask 0", TOK_COLOR_MASK, 0},
        {"ColorMask a", TOK_COLOR_MASK, 1},
        {"OneMinusSrcAlpha", TOK_BLEND_FACTOR, 10},
        {"ConstantAlpha", TOK_BLEND_FACTOR, 1},
        {"OneMinusConstantColor", TOK_BLEND_FACTOR, 0},
        {"LogicalOrInverted", TOK_BLEND_OP, 20},
        {"Front", TOK_CULL_MODE, 1},
        {"Rect", TOK_DIMENSION, 2},
        {"Cube", TOK_DIMENSION, 4},
        {"AlphaTest GEqual", TOK_COMPARE, 7},
        {"Fog { Mode Global", TOK_FOG_MODE, 255},
        {"Stencil { DecrWrap", TOK_STENCIL_OP, 7},
        {"ColorMaterial Emission", TOK_COLOR_MATERIAL_MODE, 1},
        {"Bind \"\" Texcoord5", TOK_CHANNEL, 10},
        {"Bind \"\" Texcoord", TOK_CHANNEL, 4},
        {"Bind \"\" Color0", TOK_CHANNEL, 2},
        {"Bind \"\" Attr15", TOK_CHANNEL, 28},
        {"SetTexture [_A] { TexGen EyeLinear", TOK_TEXGEN_MODE, 3},
        {"SetTexture [_A] { Constant Alpha", TOK_SOURCE, 6},
    };
    for (const Case& c : cases)
    {
        Scan scan(c.text);
        // Guards the index below: with fewer than two tokens, size minus 2 would wrap around as an
        // unsigned value.
        ASSERT_GE(scan.tokens.size(), 2u) << c.text;
        // Steps over the closing 0 to the keyword under test.
        const ScannedToken& last = scan.tokens[scan.tokens.size() - 2];
        EXPECT_EQ(last.token, c.token) << c.text;
        EXPECT_EQ(last.code, c.code) << c.text;
    }
}

TEST(TintscriptLexer, LinesCountEveryLineEndForm)
{
    // \r\n, \n\r and \r each count once; newlines inside strings count too.
    Scan scan("a\r\nb\n\rc\rd\n\"x\ny\"\ne");
    std::vector<int> lines;
    for (const ScannedToken& token : scan.tokens)
        lines.push_back(token.line);
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 6, 7, 7}));
}

// The count goes from 1 to 2 at \n, to 3 at the \r after it, and to 4 at the \r\n pair. Outside
// comments the same \n\r would add only one.
TEST(TintscriptLexer, LinesInsideCommentsCountCarriageReturnPairsOnce)
{
    // Inside a comment "\n\r" is two line ends, "\r\n" one.
    Scan scan("/* \n\r \r\n */ x");
    EXPECT_EQ(scan.tokens[0].line, 4);
}

// The new number holds at once for the rest of the directive's own line, so b is on 40, and the
// next line end moves c to 41.
TEST(TintscriptLexer, LineDirectiveSetsTheLine)
{
    Scan scan("a\n#line 40 b\nc");
    ASSERT_EQ(scan.tokens.size(), 4u);
    EXPECT_EQ(scan.tokens[0].line, 1);
    EXPECT_EQ(scan.tokens[1].line, 40);
    EXPECT_EQ(scan.tokens[2].line, 41);
}

// The value stops at the largest 32-bit int, and the two line ends before b must not push it over,
// since signed overflow is undefined. The capitals show that the directive ignores case.
TEST(TintscriptLexer, LineDirectiveDigitsSaturate)
{
    Scan scan("#LINE 99999999999999999999999999999999 a\n\n b");
    ASSERT_EQ(scan.tokens.size(), 3u);
    EXPECT_EQ(scan.tokens[0].line, 2147483647);
    EXPECT_EQ(scan.tokens[1].line, 2147483647);
}

TEST(TintscriptLexer, WarningAndErrorLinesAreRecorded)
{
    Scan scan("a\n#warning  look out \n#error broken\nb");
    EXPECT_EQ(scan.Kinds(), (std::vector<int>{TOK_IDENTIFIER, TOK_IDENTIFIER, 0}));
    // The error is listed ahead of the warning although it stands later in the text. Blanks before
    // a message are dropped, while the one after "look out" is kept.
    EXPECT_EQ(scan.Messages(), (std::vector<std::string>{"broken@3", "look out @2w"}));
}

// A #warning followed only by blanks has no message and ends the scan, so b is never reached. In
// the last case two comments open and one closes; the line is 2 because the end comes after the
// final newline.
TEST(TintscriptLexer, UnterminatedDirectivesAndCommentsEndTheInput)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a\n#warning   \nb", "Parse error: #warning not terminated@2"},
        {"a #error", "Parse error: #error not terminated@1"},
        {"a /* b /* c */\n", "Parse error: Block comment not closed (EOF in comment)@2"},
    };
    for (const Case& c : cases)
    {
        Scan scan(c.text);
        EXPECT_EQ(scan.Kinds(), (std::vector<int>{TOK_IDENTIFIER, 0})) << c.text;
        EXPECT_EQ(scan.Messages(), (std::vector<std::string>{c.message})) << c.text;
    }
}

// The longer word wins over the directive it starts with, and the # stays in the identifier's
// text.
TEST(TintscriptLexer, WarningWordInsideAnIdentifierIsAnIdentifier)
{
    Scan scan("#warningless");
    ASSERT_EQ(scan.Kinds(), (std::vector<int>{TOK_IDENTIFIER, 0}));
    EXPECT_EQ(scan.tokens[0].text, "#warningless");
}

TEST(TintscriptLexer, NulByteIsTheEndOfInputForTheGrammar)
{
    // The explicit length 9 counts 4 + 1 + 4 bytes. Built from the literal alone, the string would
    // end at the NUL and the second Pass would never be offered to the scanner.
    const std::string text("Pass\0Pass", 9);
    Scan scan(text);
    EXPECT_EQ(scan.Kinds(), (std::vector<int>{TOK_PASS, 0}));
}
}
