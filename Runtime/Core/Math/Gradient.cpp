// GradientNEW key setters, integer evaluation and baking.
#include "Runtime/Core/Math/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
// Channel and time quantisation: trunc(max(0, v) * scale + 0.5), scale when v > 1; NaN gives 0.
inline uint32_t Quantise(float value, float scale)
{
    if (value > 1.0f)
        return uint32_t(scale);
    const float clamped = value > 0.0f ? value : 0.0f;
    return uint32_t(clamped * scale + 0.5f);
}

inline uint8_t QuantiseChannel(float value) { return uint8_t(Quantise(value, 255.0f)); }
inline uint16_t QuantiseTime(float value) { return uint16_t(Quantise(value, 65535.0f)); }

// Segment weight 0..256 of time t between the key times t0 and t1.
inline uint32_t SegmentWeight(uint32_t t, uint32_t t0, uint32_t t1)
{
    uint32_t d = t1 - t0;
    if (d == 0)
        d = 1;
    return (((t - t0) << 16) / d) >> 8;
}

// c0 + floor((c1 - c0) * w / 256) per byte, computed as (c0 (256 - w) + c1 w) >> 8
// on two 16-bit lanes (r with b, g with a); the two forms agree exactly.
inline uint32_t BlendPacked(uint32_t c0, uint32_t c1, uint32_t w)
{
    const uint32_t inverse = 256 - w;
    const uint32_t rb = (((c0 & 0x00FF00FF) * inverse + (c1 & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
    const uint32_t ga = ((((c0 >> 8) & 0x00FF00FF) * inverse + ((c1 >> 8) & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
    return rb | (ga << 8);
}

// Index of the first key i >= 1 whose time is not below t; the last key when none is.
inline int FindSegment(const uint16_t* times, int count, uint32_t t)
{
    for (int i = 1; i < count; ++i)
    {
        if (t <= times[i])
            return i;
    }
    return count - 1;
}

// Stable exchange sort: an adjacent pair swaps only when the earlier time is
// strictly greater, and the scan steps back after each swap.
template<class Time, class Swap>
void StableSortByTime(const Time* times, int count, Swap swap)
{
    int i = 1;
    while (i < count)
    {
        if (times[i - 1] > times[i])
        {
            swap(i - 1, i);
            if (i > 1)
                --i;
        }
        else
        {
            ++i;
        }
    }
}
}

GradientNEW::GradientNEW()
{
    for (int i = 0; i < kGradientMaxNumKeys; ++i)
    {
        key[i] = ColorRGBA32(0, 0, 0, 0);
        ctime[i] = 0;
        atime[i] = 0;
    }
    key[0] = ColorRGBA32(255, 255, 255, 255);
    key[1] = ColorRGBA32(255, 255, 255, 255);
    ctime[1] = 65535;
    atime[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void GradientNEW::SetColorKeys(const ColorKey* keys, int count)
{
    const int n = std::clamp(count, 0, int(kGradientMaxNumKeys));
    for (int i = 0; i < n; ++i)
    {
        key[i].r = QuantiseChannel(keys[i].m_Color.r);
        key[i].g = QuantiseChannel(keys[i].m_Color.g);
        key[i].b = QuantiseChannel(keys[i].m_Color.b);
        ctime[i] = QuantiseTime(keys[i].m_Time);
    }
    m_NumColorKeys = uint8_t(n);

    StableSortByTime(ctime, n, [this](int a, int b) {
        std::swap(key[a].r, key[b].r);
        std::swap(key[a].g, key[b].g);
        std::swap(key[a].b, key[b].b);
        std::swap(ctime[a], ctime[b]);
    });

    PadColorKeys();
}

void GradientNEW::SetAlphaKeys(const AlphaKey* keys, int count)
{
    const int n = std::clamp(count, 0, int(kGradientMaxNumKeys));
    for (int i = 0; i < n; ++i)
    {
        key[i].a = QuantiseChannel(keys[i].m_Alpha);
        atime[i] = QuantiseTime(keys[i].m_Time);
    }
    m_NumAlphaKeys = uint8_t(n);

    StableSortByTime(atime, n, [this](int a, int b) {
        std::swap(key[a].a, key[b].a);
        std::swap(atime[a], atime[b]);
    });

    PadAlphaKeys();
}

void GradientNEW::SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

uint32_t GradientNEW::EvaluatePacked(uint32_t fixedTime) const
{
    const int colorCount = UsedColorKeys();
    const int alphaCount = UsedAlphaKeys();

    uint32_t result = 0xFFFFFFFF;
    if (colorCount >= 2)
    {
        const uint32_t tc = std::min<uint32_t>(ctime[colorCount - 1], std::max<uint32_t>(ctime[0], fixedTime));
        const int i = FindSegment(ctime, colorCount, tc);
        const uint32_t w = SegmentWeight(tc, ctime[i - 1], ctime[i]);
        result = BlendPacked(key[i - 1].GetPacked(), key[i].GetPacked(), w);
    }
    if (alphaCount >= 2)
    {
        const uint32_t ta = std::min<uint32_t>(atime[alphaCount - 1], std::max<uint32_t>(atime[0], fixedTime));
        const int i = FindSegment(atime, alphaCount, ta);
        const uint32_t w = SegmentWeight(ta, atime[i - 1], atime[i]);
        const uint32_t a = BlendPacked(key[i - 1].a, key[i].a, w);
        result = (result & 0x00FFFFFF) | (a << 24);
    }
    return result;
}

ColorRGBAf GradientNEW::Evaluate(float time) const
{
    // Written so that NaN lands on 0 like the quantisation.
    const float clamped = time > 0.0f ? (time < 1.0f ? time : 1.0f) : 0.0f;
    const uint32_t fixedTime = uint32_t(clamped * 65535.0f + 0.5f);
    const ColorRGBA32 c(EvaluatePacked(fixedTime));
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

void GradientNEW::BakeOptimized(OptimizedGradient& out) const
{
    const int colorCount = UsedColorKeys();
    const int alphaCount = UsedAlphaKeys();

    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        out.times[n++] = ctime[i];
    for (int i = 0; i < alphaCount; ++i)
        out.times[n++] = atime[i];

    // Duplicates are swapped out to the end of the used range.
    for (int i = 0; i < n - 1; ++i)
    {
        for (int j = i + 1; j < n;)
        {
            if (out.times[i] == out.times[j])
            {
                --n;
                std::swap(out.times[j], out.times[n]);
            }
            else
            {
                ++j;
            }
        }
    }

    StableSortByTime(out.times, n, [&out](int a, int b) { std::swap(out.times[a], out.times[b]); });

    for (int k = 0; k < n; ++k)
        out.colors[k] = EvaluatePacked(out.times[k]);

    out.keyCount = uint32_t(n);
    for (int k = 1; k < n; ++k)
    {
        uint32_t d = out.times[k] - out.times[k - 1];
        if (d == 0)
            d = 1;
        out.reciprocals[k] = 0x1000000 / d + 1;
    }
}

void GradientNEW::RepairKeyCounts()
{
    // Counts beyond the arrays can only come from damaged or foreign data.
    if (m_NumColorKeys > kGradientMaxNumKeys)
        m_NumColorKeys = kGradientMaxNumKeys;
    if (m_NumAlphaKeys > kGradientMaxNumKeys)
        m_NumAlphaKeys = kGradientMaxNumKeys;

    PadColorKeys();
    PadAlphaKeys();
}

void GradientNEW::PadColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    key[1].r = key[0].r;
    key[1].g = key[0].g;
    key[1].b = key[0].b;
    ctime[0] = 0;
    ctime[1] = 65535;
}

void GradientNEW::PadAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    key[1].a = key[0].a;
    atime[0] = 0;
    atime[1] = 65535;
}
