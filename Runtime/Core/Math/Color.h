// Colour value types: ColorRGBAf (four floats) and ColorRGBA32 (four bytes, one
// little-endian word with r in bits 0-7 and a in bits 24-31).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf()
        : r(0.0f)
        , g(0.0f)
        , b(0.0f)
        , a(0.0f)
    {
    }
    ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    // Stored as four floats under "ColorRGBA".
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32()
        : r(0)
        , g(0)
        , b(0)
        , a(0)
    {
    }
    ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }
    explicit ColorRGBA32(uint32_t packed) { SetPacked(packed); }

    // The bytes as one word in the engine's (little-endian) layout.
    uint32_t GetPacked() const { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24); }
    void SetPacked(uint32_t packed)
    {
        r = uint8_t(packed);
        g = uint8_t(packed >> 8);
        b = uint8_t(packed >> 16);
        a = uint8_t(packed >> 24);
    }

    // Each channel clamped to 0..1, times 255, plus a half, truncated.
    static ColorRGBA32 FromColorRGBAf(const ColorRGBAf& c)
    {
        return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    }
    static uint8_t ToByte(float value)
    {
        // NaN fails both comparisons and gives 0.
        const float clamped = value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
        return uint8_t(clamped * 255.0f + 0.5f);
    }

    bool operator==(const ColorRGBA32& c) const { return GetPacked() == c.GetPacked(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    // Serialized as one "unsigned int" field "rgba" (r in the low byte).
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        uint32_t rgba = GetPacked();
        transfer.Transfer(rgba, "rgba");
        SetPacked(rgba);
    }
};

// One colour component from gamma (sRGB) to linear space and back; alpha is
// never converted by these rules' callers.
inline float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

inline float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    const float p = std::pow(value, 0.41666f);
    if (value <= 1.0f)
        return 1.055f * p - 0.055f;
    return p;
}

static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is one 32-bit word");
static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats");
