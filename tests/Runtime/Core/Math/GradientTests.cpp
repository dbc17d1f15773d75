// GradientNEW: key setters, integer evaluation and baking against a numpy
// per-channel reference, plus the documented corner cases.
#include <gtest/gtest.h>
#include "Runtime/Core/Math/Gradient.h"
#include "tests/Runtime/Core/Math/MathReferenceTables.inc"

namespace
{
typedef GradientNEW::ColorKey ColorKey;
typedef GradientNEW::AlphaKey AlphaKey;

// The alpha of 0.25 differs from the 1.0 that the default alpha keys give, so a colour key's alpha
// leaking into a result makes the exact comparisons below fail.
ColorKey MakeColorKey(float r, float g, float b, float time) { return ColorKey{ColorRGBAf(r, g, b, 0.25f), time}; }

// Turns the table's bytes and 16-bit times into the 0..1 floats that the setters take. Quantising
// must give the same integers back, so a byte of 51 goes in as 0.2 and reads back as 51. The local
// arrays hold eight keys, so neither count may be larger.
GradientNEW FromCase(const GradientCase& c)
{
    ColorKey colors[8];
    AlphaKey alphas[8];
    for (int i = 0; i < c.colorCount; ++i)
        colors[i] =
            MakeColorKey(c.color[i][0] / 255.0f, c.color[i][1] / 255.0f, c.color[i][2] / 255.0f, c.colorTime[i] / 65535.0f);
    for (int i = 0; i < c.alphaCount; ++i)
        alphas[i] = AlphaKey{c.alpha[i] / 255.0f, c.alphaTime[i] / 65535.0f};
    GradientNEW g;
    g.SetKeys(colors, c.colorCount, alphas, c.alphaCount);
    return g;
}

TEST(GradientTest, EvaluationMatchesPerChannelReference)
{
    for (const GradientCase& c : kGradientCases)
    {
        const GradientNEW g = FromCase(c);
        ASSERT_EQ(g.GetNumColorKeys(), c.colorCount);
        for (int i = 0; i < c.colorCount; ++i)
        {
            EXPECT_EQ(g.GetKey(i).r, c.color[i][0]);
            EXPECT_EQ(g.GetColorTime(i), c.colorTime[i]);
        }
        for (int s = 0; s < 16; ++s)
        {
            // The comparison below is exact, with no tolerance, so each channel has to come back
            // as precisely a byte divided by 255.0f.
            const ColorRGBAf color = g.Evaluate(c.sampleTimes[s]);
            const float* channels = color.GetPtr();
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(channels[ch], c.expected[s][ch] / 255.0f) << "sample " << s << " channel " << ch;
        }
    }
}

TEST(GradientTest, BakingMatchesReference)
{
    for (const GradientCase& c : kGradientCases)
    {
        const GradientNEW g = FromCase(c);
        OptimizedGradient baked;
        g.BakeOptimized(baked);
        ASSERT_EQ(baked.keyCount, c.bakedCount);
        for (unsigned i = 0; i < c.bakedCount; ++i)
        {
            EXPECT_EQ(baked.times[i], c.bakedTimes[i]);
            EXPECT_EQ(baked.colors[i], c.bakedColors[i]) << i;
            // Entry 0 has no key before it and so no span to take a reciprocal of; its value is
            // left unchecked.
            if (i > 0)
            {
                EXPECT_EQ(baked.reciprocals[i], c.bakedReciprocals[i]);
            }
        }
    }
}

TEST(GradientTest, NewGradientIsOpaqueWhite)
{
    const GradientNEW g;
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f})
        EXPECT_EQ(g.Evaluate(t), ColorRGBAf(1, 1, 1, 1));
}

TEST(GradientTest, BlendRoundsTowardsMinusInfinity)
{
    GradientNEW up, down;
    const ColorKey blackToWhite[2] = {MakeColorKey(0, 0, 0, 0), MakeColorKey(1, 1, 1, 1)};
    const ColorKey whiteToBlack[2] = {MakeColorKey(1, 1, 1, 0), MakeColorKey(0, 0, 0, 1)};
    up.SetColorKeys(blackToWhite, 2);
    down.SetColorKeys(whiteToBlack, 2);
    // Halfway is 127.5 in both directions and must floor to 127. On the falling ramp, truncating
    // the change towards zero would give 255 - 127 = 128 instead.
    EXPECT_EQ(up.Evaluate(0.5f).r, 127.0f / 255.0f);
    EXPECT_EQ(down.Evaluate(0.5f).g, 127.0f / 255.0f);
    // The colour keys' own alpha never shows: alpha comes from the alpha keys.
    EXPECT_EQ(up.Evaluate(0.5f).a, 1.0f);
}

TEST(GradientTest, TimesAreClampedToTheKeys)
{
    GradientNEW g;
    const ColorKey keys[2] = {MakeColorKey(1, 0, 0, 0.25f), MakeColorKey(0, 0, 1, 0.75f)};
    g.SetColorKeys(keys, 2);
    EXPECT_EQ(g.Evaluate(-3.0f), g.Evaluate(0.0f));
    EXPECT_EQ(g.Evaluate(7.0f), g.Evaluate(1.0f));
    // 0.1 lies before the first key at 0.25, so that key's red is held rather than extrapolated.
    EXPECT_EQ(g.Evaluate(0.1f), ColorRGBAf(1, 0, 0, 1));
    // NaN fails every ordered comparison, so this pins down that it ends up as time 0.
    EXPECT_EQ(g.Evaluate(__builtin_nanf("")), g.Evaluate(0.0f));
}

TEST(GradientTest, KeysAreSortedStablyAndCutToEight)
{
    GradientNEW g;
    const ColorKey keys[4] = {MakeColorKey(0.8f, 0, 0, 0.8f), MakeColorKey(0.2f, 0, 0, 0.2f), MakeColorKey(0.5f, 0, 0, 0.5f),
                              MakeColorKey(0.6f, 0, 0, 0.5f)};
    g.SetColorKeys(keys, 4);
    // Bytes round to nearest: 0.5 * 255 = 127.5 becomes 128, where the blend would floor.
    const uint8_t reds[4] = {51, 128, 153, 204}; // 0.2, 0.5, 0.6 (same time, later), 0.8
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g.GetKey(i).r, reds[i]);
    EXPECT_EQ(g.GetColorTime(0), 13107);

    // Times fall as the index rises, which shows that the cut to eight comes before the sort.
    // Inputs 0 to 7 survive; sorting first would put input 9, with red 0.9, at the front.
    ColorKey ten[10];
    for (int i = 0; i < 10; ++i)
        ten[i] = MakeColorKey(i / 10.0f, 0, 0, 1.0f - i / 10.0f);
    g.SetColorKeys(ten, 10);
    EXPECT_EQ(g.GetNumColorKeys(), 8);
    EXPECT_EQ(g.GetKey(0).r, 179); // 0.7, the last kept key, has the earliest time
    EXPECT_EQ(g.GetKey(7).r, 0);
}

TEST(GradientTest, OneKeyBecomesConstantAndValuesAreQuantised)
{
    GradientNEW g;
    // A lone key is doubled to span the whole range, and its own time of 0.3 is dropped.
    const ColorKey red = MakeColorKey(1, 0, 0, 0.3f);
    g.SetColorKeys(&red, 1);
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetColorTime(0), 0);
    EXPECT_EQ(g.GetColorTime(1), 65535);
    EXPECT_EQ(g.GetKey(1).r, 255);
    EXPECT_EQ(g.GetKey(1).g, 0);

    // Out-of-range channels clamp, 1.5 to 255 and -0.5 to 0, while NaN becomes 0. Times clamp too,
    // so 1.0001 must stop at 65535 and not wrap in 16 bits.
    const ColorKey extremes[2] = {MakeColorKey(1.5f, -0.5f, __builtin_nanf(""), -1.0f), MakeColorKey(0, 0, 0, 1.0001f)};
    g.SetColorKeys(extremes, 2);
    EXPECT_EQ(g.GetKey(0).r, 255);
    EXPECT_EQ(g.GetKey(0).g, 0);
    EXPECT_EQ(g.GetKey(0).b, 0);
    EXPECT_EQ(g.GetColorTime(0), 0);
    EXPECT_EQ(g.GetColorTime(1), 65535);

    const AlphaKey alpha = {0.5f, 0.9f};
    g.SetAlphaKeys(&alpha, 1);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
    EXPECT_EQ(g.GetKey(0).a, 128);
    EXPECT_EQ(g.GetKey(1).a, 128);
    EXPECT_EQ(g.GetAlphaTime(1), 65535);
}

TEST(GradientTest, BakingMergesSharedTimes)
{
    GradientNEW g;
    const ColorKey colors[2] = {MakeColorKey(0, 0, 0, 0), MakeColorKey(1, 1, 1, 1)};
    // The middle alpha key has no colour key at its time, so baking has to blend a colour there.
    // The ends are shared by both lists and must appear once, which makes three keys, not five.
    const AlphaKey alphas[3] = {{1, 0}, {0, 0.5f}, {1, 1}};
    g.SetKeys(colors, 2, alphas, 3);
    OptimizedGradient baked;
    g.BakeOptimized(baked);
    ASSERT_EQ(baked.keyCount, 3u);
    EXPECT_EQ(baked.times[0], 0u);
    EXPECT_EQ(baked.times[1], 32768u);
    EXPECT_EQ(baked.times[2], 65535u);
    EXPECT_EQ(baked.reciprocals[1], 513u);
    EXPECT_EQ(baked.reciprocals[2], 513u);
    // The top byte is the alpha key's 0; the other three are the black-to-white blend at 32768,
    // floored to 127.
    EXPECT_EQ(baked.colors[1], 0x007F7F7Fu);
}
}
