// Vector helpers: the thresholds below decide the degenerate cases and are part
// of the results scripts see.
#include "Runtime/Core/Math/VectorUtility.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Matrix3x3.h"

// Moves, turns, blends and normalises vectors, with separate branches for inputs too short or too
// nearly parallel to give a direction. OrthoNormalVectorFast supplies a perpendicular for
// OrthoNormalize, RotateTowards and SlerpVector3 when their usual calculation would vanish.
// RotateTowards hands its degenerate cases to MoveTowards, and NormalizeRobustInvLength derives
// its extra result from NormalizeRobust's two outputs.
Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    // Choosing the pair of components by the size of z keeps the divisor away from zero for a unit
    // n: (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(n.z) > k1OverSqrt2)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f* a, Vector3f* b)
{
    const float aLength = Magnitude(*a);
    if (aLength > kEpsilon)
        *a = *a / aLength;
    else
        *a = Vector3f(1.0f, 0.0f, 0.0f);

    *b = *b - *a * Dot(*a, *b);
    // What remains of b is perpendicular to a. For a = (2, 0, 0) and b = (3, 0, 0) nothing
    // remains, and b becomes (0, 1, 0).
    const float bLength = Magnitude(*b);
    if (bLength < kEpsilon)
        *b = OrthoNormalVectorFast(*a);
    else
        *b = *b / bLength;
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta)
{
    const Vector3f delta = target - current;
    const float sqrDelta = SqrMagnitude(delta);
    // Comparing squares avoids the root when the target is within reach.
    if (sqrDelta > maxDelta * maxDelta)
    {
        const float length = std::sqrt(sqrDelta);
        if (length > kEpsilon)
            return current + (delta / length) * maxDelta;
        return current;
    }
    return target;
}

// Steps a length towards another by at most maxDelta (a negative maxDelta moves away).
static float ClampedMove(float current, float target, float maxDelta)
{
    const float diff = target - current;
    // min stops the step at the target: 2 towards 5 by 1 gives 3, by 10 gives 5.
    if (diff > 0.0f)
        return current + std::min(diff, maxDelta);
    return current - std::min(-diff, maxDelta);
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    const float currentLength = Magnitude(current);
    const float targetLength = Magnitude(target);
    // A near-zero vector has no direction to turn, so the step is a straight line.
    if (currentLength <= kEpsilon || targetLength <= kEpsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);

    const Vector3f currentDir = current / currentLength;
    const Vector3f targetDir = target / targetLength;
    const float dot = Dot(currentDir, targetDir);
    // Nearly parallel directions have a cross product too short for a dependable axis.
    if (dot > 0.99999f)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3f axis;
    float angle;
    if (dot < -0.99999f)
    {
        // Opposite directions define no single plane of rotation, so a perpendicular is picked as
        // the axis.
        axis = OrthoNormalVectorFast(currentDir);
        angle = maxRadiansDelta;
    }
    else
    {
        axis = Normalize(Cross(currentDir, targetDir));
        // The cap at the angle between the directions prevents overshoot.
        angle = std::min(std::acos(dot), maxRadiansDelta);
    }

    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    const Vector3f direction = rotation.MultiplyVector3(currentDir);
    // Length is stepped separately from direction, with its own limit.
    return direction * ClampedMove(currentLength, targetLength, maxMagnitudeDelta);
}

Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t)
{
    const float aLength = Magnitude(a);
    const float bLength = Magnitude(b);
    if (aLength < kEpsilon || bLength < kEpsilon)
        return a * (1.0f - t) + b * t;

    const float dot = Dot(a, b) / (aLength * bLength);
    if (dot > 0.99999f)
        return a * (1.0f - t) + b * t;

    // Length is blended linearly: 2 and 4 at t = 0.25 give 2.5.
    const float newLength = (1.0f - t) * aLength + t * bLength;
    Vector3f axis;
    float angle;
    if (dot < -0.99999f)
    {
        axis = OrthoNormalVectorFast(a / aLength);
        // Opposite vectors are half a turn apart, so t takes its share of pi.
        angle = t * kPI;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = std::acos(dot) * t;
    }

    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    return rotation.MultiplyVector3(a / aLength) * newLength;
}

Vector3f NormalizeRobust(const Vector3f& v, float& k, float& m)
{
    float signedValue[3];
    float absValue[3];
    for (int i = 0; i < 3; ++i)
    {
        absValue[i] = std::fabs(v[i]);
        // Tiny components become zero in both arrays, so the search for the largest and the final
        // signs agree.
        signedValue[i] = absValue[i] < kEpsilon ? 0.0f : v[i];
        if (signedValue[i] == 0.0f)
            absValue[i] = 0.0f;
    }

    // Strict comparisons let the lower index win a tie.
    int major = 0;
    if (absValue[1] > absValue[major])
        major = 1;
    if (absValue[2] > absValue[major])
        major = 2;

    if (absValue[major] == 0.0f)
    {
        // These values make NormalizeRobustInvLength return 0 instead of dividing by zero.
        k = 0.0f;
        m = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // Dividing by the major component first keeps the squares in range.
    const int minorA = (major + 1) % 3;
    const int minorB = (major + 2) % 3;
    m = absValue[major];
    const float a = signedValue[minorA] / m;
    const float b = signedValue[minorB] / m;
    // For (0, 3, 4), m is 4, a is 0, b is 0.75 and k is 0.8, giving (0, 0.6, 0.8).
    k = float(1.0 / std::sqrt(1.0 + double(a) * double(a) + double(b) * double(b)));

    Vector3f result;
    result[minorA] = a * k;
    result[minorB] = b * k;
    result[major] = signedValue[major] > 0.0f ? k : -k;
    return result;
}

Vector3f NormalizeRobustInvLength(const Vector3f& v, float& invLength)
{
    float k, m;
    const Vector3f result = NormalizeRobust(v, k, m);
    // The length is m / k, so its inverse is k / m: 0.8 / 4 = 0.2 for (0, 3, 4).
    invLength = k / m;
    return result;
}
