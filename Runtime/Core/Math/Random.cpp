// Draws built on the xorshift128 generator; the order of draws within each call
// is fixed so that a seed reproduces every result.
#include "Runtime/Core/Math/Random.h"

#include <cmath>

namespace
{
// Single-precision 2 pi (bits 0x40C90FDB).
constexpr float kTwoPi = 6.28318548f;

// (1 - r) - r for a float draw r: a value in [-1, 1].
float SignedUnit(Rand& r)
{
    // One draw feeds both terms, so a draw of 0 gives 1, 0.25 gives 0.5 and 1 gives -1.
    const float t = r.GetFloat();
    return (1.0f - t) - t;
}

// q and -q describe the same rotation, so the sign can be chosen freely.
Quaternionf WithNonNegativeW(const Quaternionf& q)
{
    // The zero-weighted sum changes nothing for finite components; an infinite or NaN x, y or z
    // turns the test into a NaN comparison, which is false, and q is returned as it is.
    if (q.w + 0.0f * (q.x + q.y + q.z) < 0.0f)
        return -q;
    return q;
}
}

float RangedRandom(Rand& r, float min, float max)
{
    const float t = r.GetFloat();
    // With min 2, max 6 and a draw of 0.25 this is 0.5 + 4.5 = 5.
    return min * t + max * (1.0f - t);
}

int RangedRandom(Rand& r, int min, int max)
{
    if (min < max)
    {
        // Unsigned subtraction keeps spans beyond the int range right: -2000000000 to 2000000000
        // gives 4000000000.
        const uint32_t range = uint32_t(max) - uint32_t(min);
        return int(uint32_t(min) + r.Get() % range);
    }
    if (min > max)
    {
        // Counts down from min: 5 and 2 give a range of 3, hence 5, 4 or 3.
        const uint32_t range = uint32_t(min) - uint32_t(max);
        return int(uint32_t(min) - r.Get() % range);
    }
    return min;
}

Vector3f RandomUnitVector(Rand& r)
{
    const float z = SignedUnit(r);
    const float a = RangedRandom(r, 0.0f, kTwoPi);
    // The radius of the circle at height z: z = 0.6 gives 0.8.
    const float s = std::sqrt(1.0f - z * z);
    return Vector3f(s * std::cos(a), s * std::sin(a), z);
}

Vector3f RandomPointInsideUnitSphere(Rand& r)
{
    const Vector3f v = RandomUnitVector(r);
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: a draw of
    // 0.125 gives radius 0.5.
    const float length = std::pow(r.GetFloat(), 0.333333343f);
    return v * length;
}

Vector2f RandomPointInsideUnitCircle(Rand& r)
{
    const float a = RangedRandom(r, 0.0f, kTwoPi);
    // Area grows with the square of the radius, hence the root: 0.25 gives 0.5.
    const float radius = std::sqrt(RangedRandom(r, 0.0f, 1.0f));
    return Vector2f(std::cos(a) * radius, std::sin(a) * radius);
}

Quaternionf RandomQuaternion(Rand& r)
{
    Quaternionf q;
    // Separate statements fix the order of the four draws, which constructor arguments would leave
    // to the compiler.
    q.x = SignedUnit(r);
    q.y = SignedUnit(r);
    q.z = SignedUnit(r);
    q.w = SignedUnit(r);
    const float length = Magnitude(q);
    // Too short to divide by reliably, so no rotation is returned.
    if (length < 0.00001f)
        return Quaternionf::identity();
    return WithNonNegativeW(q / length);
}

Quaternionf RandomQuaternionUniformDistribution(Rand& r)
{
    const float u = RangedRandom(r, 0.0f, 1.0f);
    const float a1 = RangedRandom(r, 0.0f, kTwoPi);
    const float a2 = RangedRandom(r, 0.0f, kTwoPi);
    // The squares of s1 and s2 add up to 1, so the quaternion has unit length without a division.
    const float s1 = std::sqrt(1.0f - u);
    const float s2 = std::sqrt(u);
    return WithNonNegativeW(Quaternionf(s1 * std::sin(a1), s1 * std::cos(a1), s2 * std::sin(a2), s2 * std::cos(a2)));
}
