// GradientNEW: up to eight colour and eight alpha keys on a 0..1 time line, stored
// as bytes and 16-bit fixed-point times and evaluated with integer arithmetic;
// OptimizedGradient is its baked form for per-particle evaluation.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Color.h"

struct OptimizedGradient
{
    uint32_t colors[16];      // packed RGBA at each merged key time
    uint32_t times[16];       // merged key times 0..65535, strictly increasing
    uint32_t reciprocals[16]; // [i] = 0x1000000 / (times[i] - times[i-1]) + 1 for i >= 1
    uint32_t keyCount;
};

class GradientNEW
{
public:
    static constexpr int kGradientMaxNumKeys = 8;

    // Key records as the scripting layer passes them; a colour key's alpha is ignored.
    struct ColorKey
    {
        ColorRGBAf m_Color;
        float m_Time;
    };
    struct AlphaKey
    {
        float m_Alpha;
        float m_Time;
    };

    GradientNEW();
    ~GradientNEW() {}

    // At most eight keys are taken (the first given), then sorted stably by time;
    // fewer than two make a constant gradient over 0..1.
    void SetColorKeys(const ColorKey* keys, int count);
    void SetAlphaKeys(const AlphaKey* keys, int count);
    void SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount);

    ColorRGBAf Evaluate(float time) const;
    void BakeOptimized(OptimizedGradient& out) const;

    // Packed RGBA (bytes, not divided) at a fixed-point time 0..65535.
    uint32_t EvaluatePacked(uint32_t fixedTime) const;

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    const ColorRGBA32& GetKey(int i) const { return key[i]; }
    uint16_t GetColorTime(int i) const { return ctime[i]; }
    uint16_t GetAlphaTime(int i) const { return atime[i]; }

    static const char* GetTypeString() { return "GradientNEW"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Counts as used for indexing: data read from outside may hold anything.
    int UsedColorKeys() const { return m_NumColorKeys < kGradientMaxNumKeys ? m_NumColorKeys : kGradientMaxNumKeys; }
    int UsedAlphaKeys() const { return m_NumAlphaKeys < kGradientMaxNumKeys ? m_NumAlphaKeys : kGradientMaxNumKeys; }
    void RepairKeyCounts();
    // Fewer than two keys become two equal keys at 0 and 1: a constant gradient.
    void PadColorKeys();
    void PadAlphaKeys();

    ColorRGBA32 key[kGradientMaxNumKeys]; // colour key i: r, g, b; alpha key i: a
    uint16_t ctime[kGradientMaxNumKeys];  // colour key times, 65535 = 1
    uint16_t atime[kGradientMaxNumKeys];  // alpha key times
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

template<class TransferFunction>
void GradientNEW::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kGradientMaxNumKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kGradientMaxNumKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                     "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kGradientMaxNumKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                     "atime4", "atime5", "atime6", "atime7"};

    for (int i = 0; i < kGradientMaxNumKeys; ++i)
        transfer.Transfer(key[i], kKeyNames[i], 1);
    for (int i = 0; i < kGradientMaxNumKeys; ++i)
        transfer.Transfer(ctime[i], kColorTimeNames[i], 1);
    for (int i = 0; i < kGradientMaxNumKeys; ++i)
        transfer.Transfer(atime[i], kAlphaTimeNames[i], 1);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    transfer.Align();

    if (transfer.IsReading())
        RepairKeyCounts();
}
