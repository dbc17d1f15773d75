// A bounded, seeded run of the shader-source fuzz entry in every build (the
// sanitizer builds included): the fixtures and builtin shaders with bytes
// edited and words of the language inserted.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "tests/Runtime/Shaders/Tintscript/Fuzz/TintscriptFuzz.h"
#include "tests/Support/SeededMutations.h"

namespace
{
// Binary mode keeps \r\n pairs as they are on disk, which matters because the scanner treats line
// end forms differently. A file that cannot be opened comes back as an empty string.
std::string ReadSeed(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hands the bytes to the fuzz entry with their length and passes on its verdict on whether the
// text was accepted.
bool Parses(const std::string& text)
{
    return FuzzTintscriptOneInput(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(TintscriptMutation, SeedsWithMutationsParseWithoutFaults)
{
    FuzzTintscriptInitialize();
    std::vector<std::string> seeds;
    // The macro expands to a comma-separated list of paths inside the braces. Each seed has to
    // parse unedited first, so that a later rejection can be put down to the edit.
    for (const char* path : {NORVA_TINTSCRIPT_SEEDS})
    {
        seeds.push_back(ReadSeed(path));
        ASSERT_TRUE(Parses(seeds.back())) << path;
    }

    // Many fragments open a block, string or comment without closing it, which drives the parser
    // into its end-of-input paths. Others aim at number handling: the long #line value exceeds a
    // 32-bit int, and "3." ends in its dot.
    const char* const kFragments[] = {"{",
                                      "}",
                                      "(",
                                      ")",
                                      "[",
                                      "]",
                                      "\"",
                                      ",",
                                      "=",
                                      "*",
                                      "-",
                                      "+",
                                      "/*",
                                      "*/",
                                      "//",
                                      "\n",
                                      "\r",
                                      "#line 7\n",
                                      "#warning w\n",
                                      "#error e\n",
                                      "#line 99999999999999\n",
                                      "Pass { ",
                                      "SubShader { ",
                                      "Category { ",
                                      "SetTexture [_T] { ",
                                      "Combine Texture * Previous ",
                                      "Program \"vp\" { ",
                                      "SubProgram \"gles \" { ",
                                      "Keywords { \"A\" } ",
                                      "Bind \"x\" ",
                                      "Stencil { ",
                                      "Fog { ",
                                      "Material { ",
                                      "ColorMask ",
                                      "ZTest ",
                                      "Blend ",
                                      "2D ",
                                      "TexGen ",
                                      "UsePass \"a/B\" ",
                                      "GrabPass { ",
                                      "-1e39",
                                      "3.",
                                      "99999999999"};
    // The standard fixes the output of mt19937 for a given seed, so a failing run can be repeated.
    // An extra draw anywhere in the loop shifts the inputs that follow it.
    std::mt19937 random(20260407u);
    int parsed = 0;
    const int kRuns = 6000;
    for (int run = 0; run < kRuns; ++run)
    {
        const std::string& seed = seeds[run % seeds.size()];
        std::string input;
        // Even runs edit raw bytes and odd runs insert one fragment, 3000 of each.
        if (run % 2 == 0)
        {
            const std::vector<uint8_t> bytes = MutateSeed(std::vector<uint8_t>(seed.begin(), seed.end()), random);
            input.assign(bytes.begin(), bytes.end());
        }
        else
        {
            input = seed;
            // Adding 1 makes the end of the text a valid place to insert, and keeps the divisor
            // above zero for an empty seed.
            const size_t at = random() % (input.size() + 1);
            input.insert(at, kFragments[random() % (sizeof(kFragments) / sizeof(kFragments[0]))]);
        }
        parsed += Parses(input) ? 1 : 0;
    }
    // Some edits land in comments or strings and keep the text valid.
    EXPECT_GT(parsed, 0);
    // If no edit were ever rejected, the mutations would not be reaching the grammar, so both
    // outcomes have to occur.
    EXPECT_LT(parsed, kRuns);
}
}
