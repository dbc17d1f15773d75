// Rand: the xorshift128 generator behind script random numbers, and the
// draws built on it (floats, ranges, points on spheres and circles, rotations).
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed; each following word is the previous one times 1812433253 plus 1.
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253U + 1U;
        z = y * 1812433253U + 1U;
        w = z * 1812433253U + 1U;
    }
    // The first state word: the seed only until the first draw.
    uint32_t GetSeed() const { return x; }

    // One step of the generator; the new last word is the output.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // The low 23 bits of a draw scaled to [0, 1] (both ends reachable).
    static float GetFloatFromInt(uint32_t value) { return float(value & 0x007FFFFFU) * 1.19209304e-7f; }
    float GetFloat() { return GetFloatFromInt(Get()); }

    uint32_t x, y, z, w;
};

// min * r + max * (1 - r) for a float draw r: r = 0 gives max, r = 1 gives min.
float RangedRandom(Rand& r, float min, float max);
// [min, max) for min < max, (max, min] for min > max, min without a draw when equal.
int RangedRandom(Rand& r, int min, int max);
Vector3f RandomUnitVector(Rand& r);
Vector3f RandomPointInsideUnitSphere(Rand& r);
Vector2f RandomPointInsideUnitCircle(Rand& r);
Quaternionf RandomQuaternion(Rand& r);
Quaternionf RandomQuaternionUniformDistribution(Rand& r);
