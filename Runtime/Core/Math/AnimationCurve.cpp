// Keyframe curve evaluation: segment search from the cached index, cubic
// coefficients per segment, wrap rules and step handling.
#include "Runtime/Core/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Math/MathConstants.h"

namespace
{
// Lets the templates below treat a value as kCount separate floats, so a step in one component can
// be handled without touching the rest. kStepsWhole marks a type whose components must all step
// together. A new value type needs a specialization here as well as an instantiation at the end of
// the file.
template<class T>
struct CurveValueTraits;

template<>
struct CurveValueTraits<float>
{
    enum
    {
        kCount = 1
    };
    static constexpr bool kStepsWhole = false;
    static float Zero() { return 0.0f; }
    static float& Component(float& v, int) { return v; }
    static float Component(const float& v, int) { return v; }
};

template<>
struct CurveValueTraits<Vector3f>
{
    enum
    {
        kCount = 3
    };
    static constexpr bool kStepsWhole = false;
    static Vector3f Zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
    static float& Component(Vector3f& v, int i) { return v[i]; }
    static float Component(const Vector3f& v, int i) { return v[i]; }
};

// A quaternion is never partly stepped.
template<>
struct CurveValueTraits<Quaternionf>
{
    enum
    {
        kCount = 4
    };
    static constexpr bool kStepsWhole = true;
    static Quaternionf Zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
    static float& Component(Quaternionf& v, int i) { return v[i]; }
    static float Component(const Quaternionf& v, int i) { return v[i]; }
};

// Which components of the segment key0 -> key1 are stepped.
template<class T>
int SteppedComponents(const KeyframeTpl<T>& key0, const KeyframeTpl<T>& key1, bool* stepped)
{
    // Only +infinity on the slopes facing each other across the segment marks a step; key0's
    // inSlope and key1's outSlope belong to the neighbouring segments and are not read. A return
    // of 0 lets callers skip the per-component fix-up.
    typedef CurveValueTraits<T> Traits;
    int count = 0;
    for (int i = 0; i < Traits::kCount; ++i)
    {
        stepped[i] = Traits::Component(key0.outSlope, i) == kInfinity || Traits::Component(key1.inSlope, i) == kInfinity;
        count += stepped[i] ? 1 : 0;
    }
    // One infinite quaternion component steps all four, since mixing held and interpolated
    // components would give a rotation that belongs to neither.
    if (Traits::kStepsWhole && count > 0)
    {
        for (int i = 0; i < Traits::kCount; ++i)
            stepped[i] = true;
        count = Traits::kCount;
    }
    return count;
}

// Runs after the blend: an infinite slope leaves infinity or NaN in the stepped components, and
// these are overwritten with key0's value. The flag array has room for four components, the
// largest kCount.
template<class T>
void HandleSteppedCurveTpl(const KeyframeTpl<T>& key0, const KeyframeTpl<T>& key1, T& value)
{
    typedef CurveValueTraits<T> Traits;
    bool stepped[4];
    if (SteppedComponents(key0, key1, stepped) == 0)
        return;
    for (int i = 0; i < Traits::kCount; ++i)
    {
        if (stepped[i])
            Traits::Component(value, i) = Traits::Component(key0.value, i);
    }
}

// Tests each component directly instead of using SteppedComponents, so a quaternion tangent
// becomes infinite only in the components whose own slope is, while its value is held whole.
template<class T>
void HandleSteppedTangentTpl(const KeyframeTpl<T>& key0, const KeyframeTpl<T>& key1, T& tangent)
{
    typedef CurveValueTraits<T> Traits;
    for (int i = 0; i < Traits::kCount; ++i)
    {
        if (Traits::Component(key0.outSlope, i) == kInfinity || Traits::Component(key1.inSlope, i) == kInfinity)
            Traits::Component(tangent, i) = kInfinity;
    }
}

int PublicToInternalWrap(int mode)
{
    if (mode == kWrapModeLoop)
        return kInternalRepeat;
    if (mode == kWrapModePingPong)
        return kInternalPingPong;
    return kInternalClamp;
}

// Not an exact inverse of PublicToInternalWrap: every mode that was stored as clamp comes back as
// clamp-forever.
int InternalToPublicWrap(int code)
{
    if (code == kInternalRepeat)
        return kWrapModeLoop;
    if (code == kInternalPingPong)
        return kWrapModePingPong;
    return kWrapModeClampForever;
}
}

template<class T>
KeyframeTpl<T>::KeyframeTpl()
    : time(0.0f)
    , value(CurveValueTraits<T>::Zero())
    , inSlope(CurveValueTraits<T>::Zero())
    , outSlope(CurveValueTraits<T>::Zero())
{
}

template<class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime)
    , value(inValue)
    , inSlope(CurveValueTraits<T>::Zero())
    , outSlope(CurveValueTraits<T>::Zero())
{
}

template<class T>
AnimationCurveTpl<T>::Cache::Cache()
{
    for (T& c : coeff)
        c = CurveValueTraits<T>::Zero();
    Invalidate();
}

// With time at +infinity and timeEnd at 0, the test time <= t < timeEnd fails for every t, so the
// next evaluation must rebuild the segment. Index 0 is just a starting guess for that search.
template<class T>
void AnimationCurveTpl<T>::Cache::Invalidate()
{
    index = 0;
    time = kInfinity;
    timeEnd = 0.0f;
}

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_PreInfinity(kInternalClamp)
    , m_PostInfinity(kInternalClamp)
{
}

// Both caches hold coefficients copied from the keys, so a change to the keys must be followed by
// this call or evaluation keeps returning values of the old curve.
template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::GetRange(float& first, float& last) const
{
    if (m_Curve.empty())
    {
        first = kInfinity;
        last = -kInfinity;
        return;
    }
    first = m_Curve.front().time;
    last = m_Curve.back().time;
}

// Index of the first key at or after t, or the key count if there is none. The binary search
// relies on the keys being sorted by time.
template<class T>
int AnimationCurveTpl<T>::LowerBoundIndex(float t) const
{
    const auto it =
        std::lower_bound(m_Curve.begin(), m_Curve.end(), t, [](const Keyframe& key, float time) { return key.time < time; });
    return int(it - m_Curve.begin());
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    const int index = LowerBoundIndex(key.time);
    // The lower bound is the only place where an equal time can sit. With keys at 0, 1 and 2, time
    // 1.5 is inserted at index 2, while time 1 finds index 1 and is rejected.
    if (index < GetKeyCount() && m_Curve[index].time == key.time)
        return -1;
    m_Curve.insert(m_Curve.begin() + index, key);
    return index;
}

template<class T>
int AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    const int count = GetKeyCount();
    // Clamping last against the already clamped first turns a reversed range into an empty one:
    // with 5 keys, (3, 1) becomes (3, 3) and removes nothing, while (-2, 2) removes keys 0 and 1.
    first = std::clamp(first, 0, count);
    last = std::clamp(last, first, count);
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    return GetKeyCount();
}

// Slopes are value per unit of time, so dividing them keeps the curve's shape: with factor 2, a
// key at time 3 with slope 4 moves to time 6 with slope 2. The factor must be positive, because
// the searches need the keys to stay in ascending order.
template<class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        key.inSlope = key.inSlope / factor;
        key.outSlope = key.outSlope / factor;
    }
    InvalidateCache();
}

// The cache may cover a range outside the keys that was built under the previous wrap rule, so it
// is dropped along with the change.
template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int mode)
{
    m_PreInfinity = PublicToInternalWrap(mode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int mode)
{
    m_PostInfinity = PublicToInternalWrap(mode);
    InvalidateCache();
}

template<class T>
int AnimationCurveTpl<T>::GetPreInfinity() const
{
    return InternalToPublicWrap(m_PreInfinity);
}

template<class T>
int AnimationCurveTpl<T>::GetPostInfinity() const
{
    return InternalToPublicWrap(m_PostInfinity);
}

// Does not check that t lies in the cached range; callers test it or fill the cache first. u is
// measured from the start of the range, as the coefficients expect.
template<class T>
T AnimationCurveTpl<T>::EvaluateCache(const Cache& cache, float t)
{
    const float u = t - cache.time;
    return ((cache.coeff[0] * u + cache.coeff[1]) * u + cache.coeff[2]) * u + cache.coeff[3];
}

// Leaves index alone, so after a stretch outside the keys the next search still starts from the
// last segment used.
template<class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, float time, float timeEnd, const T& value)
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = CurveValueTraits<T>::Zero();
    cache.coeff[1] = CurveValueTraits<T>::Zero();
    cache.coeff[2] = CurveValueTraits<T>::Zero();
    cache.coeff[3] = value;
}

// Finds the last key at or before t and the key after it. Playback usually moves a little at a
// time, so the segments near the cached index are tried before a binary search. The curve must
// have at least one key.
template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = GetKeyCount();
    const int i = cache.index;
    if (i >= 0 && i < n)
    {
        if (m_Curve[i].time < t)
        {
            // Tries the cached segment and the two after it. With keys at 0, 1, 2, 3 and 4, index
            // 1 and t 2.5, key 2 is not past t but key 3 is, giving the pair (2, 3).
            for (int c = i + 1; c <= i + 3 && c < n; ++c)
            {
                if (m_Curve[c].time > t)
                {
                    lhs = c - 1;
                    rhs = std::min(c, n - 1);
                    return;
                }
            }
        }
        else
        {
            // Tries the cached key and the two before it. At the last key, both results are that
            // key.
            for (int j = i; j >= i - 2 && j >= 0; --j)
            {
                if (m_Curve[j].time <= t)
                {
                    lhs = j;
                    rhs = std::min(j + 1, n - 1);
                    return;
                }
            }
        }
    }

    // The first key strictly after t, so a time exactly on a key selects the segment starting
    // there. At or past the last key, both indexes end up on the last key.
    const auto it =
        std::upper_bound(m_Curve.begin(), m_Curve.end(), t, [](float time, const Keyframe& key) { return time < key.time; });
    const int k = int(it - m_Curve.begin());
    // Never before the first key, whatever the comparisons made of the time.
    lhs = std::max(k - 1, 0);
    rhs = std::min(k, n - 1);
}

// Turns a Hermite segment into a cubic in u, the time since the left key. timeOffset moves the
// covered range, not the shape, so a repeated pass can be hit with the unwrapped time.
template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhsIndex, int rhsIndex, float timeOffset) const
{
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[rhsIndex];
    cache.index = lhsIndex;
    cache.time = timeOffset + lhs.time;
    cache.timeEnd = timeOffset + rhs.time;

    // The floor avoids a division by zero when both indexes name the same key; u is then 0 and the
    // result is that key's value.
    const float dx = std::max(rhs.time - lhs.time, 0.0001f);
    const T dy = rhs.value - lhs.value;
    const T m1 = lhs.outSlope * dx;
    const T m2 = rhs.inSlope * dx;
    const float length = 1.0f / (dx * dx);

    // With dx 2, values 0 to 4 and zero slopes, the coefficients are -1, 3, 0 and 0: u = 1 gives 2
    // and u = 2 gives 4.
    cache.coeff[0] = (((m2 + m1) - dy) - dy) * length / dx;
    cache.coeff[1] = (((dy * 3.0f - m1) - m1) - m2) * length;
    cache.coeff[2] = lhs.outSlope;
    cache.coeff[3] = lhs.value;

    typedef CurveValueTraits<T> Traits;
    bool stepped[4];
    if (SteppedComponents(lhs, rhs, stepped) == 0)
        return;
    // Infinite slopes have spoiled the coefficients of stepped components, so these are replaced
    // by a constant equal to the left key's value. The other components keep their cubic.
    for (int i = 0; i < Traits::kCount; ++i)
    {
        if (!stepped[i])
            continue;
        Traits::Component(cache.coeff[0], i) = 0.0f;
        Traits::Component(cache.coeff[1], i) = 0.0f;
        Traits::Component(cache.coeff[2], i) = 0.0f;
        Traits::Component(cache.coeff[3], i) = Traits::Component(lhs.value, i);
    }
}

template<class T>
T AnimationCurveTpl<T>::Evaluate(float t)
{
    if (m_Cache.time <= t && t < m_Cache.timeEnd)
        return EvaluateCache(m_Cache, t);

    const int n = GetKeyCount();
    if (n == 0)
        return CurveValueTraits<T>::Zero();
    // Returning here also keeps the repeat branch from dividing by a zero range.
    if (n == 1)
        return m_Curve[0].value;

    const float begin = m_Curve[0].time;
    const float end = m_Curve[n - 1].time;
    int lhs, rhs;

    // The end time counts as after the curve, so under repeat it wraps to the first key.
    if (t >= end || t < begin)
    {
        const bool after = t >= end;
        const int code = after ? m_PostInfinity : m_PreInfinity;
        // Every other ping-pong pass runs backwards, which a cached cubic running forwards in t
        // does not express, so it is evaluated directly.
        if (code == kInternalPingPong)
            return EvaluateWithoutCache(t);
        if (code == kInternalRepeat)
        {
            const float range = end - begin;
            // floor also brings earlier times into range: with keys from 0 to 2, -0.5 becomes 1.5.
            // For t = 5 the wrapped time is 1 and the offset 4, so a segment from 1 to 2 is cached
            // as 5 to 6.
            const float wrapped = begin + ((t - begin) - range * std::floor((t - begin) / range));
            FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
            CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
        }
        else if (after)
        {
            SetConstantCache(m_Cache, end, kInfinity, m_Curve[n - 1].value);
        }
        else
        {
            // The constant range starts 1000 below t, so later calls with somewhat earlier times
            // still hit the cache.
            SetConstantCache(m_Cache, t - 1000.0f, begin, m_Curve[0].value);
        }
    }
    else
    {
        FindIndexForSampling(m_Cache, t, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
    }
    return EvaluateCache(m_Cache, t);
}

// Has its own cache because its results outside the keys can differ from Evaluate's; sharing one
// would let either method return the other's constant or wrapped segment.
template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t)
{
    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
        return EvaluateCache(m_ClampCache, t);

    const int n = GetKeyCount();
    if (n == 0)
        return CurveValueTraits<T>::Zero();

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    // A time equal to the last key takes the segment path with both indexes on that key, which
    // still yields its value.
    if (t > last)
    {
        SetConstantCache(m_ClampCache, last, kInfinity, m_Curve[n - 1].value);
    }
    else if (t >= first)
    {
        int lhs, rhs;
        FindIndexForSampling(m_ClampCache, t, lhs, rhs);
        CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
    }
    else
    {
        SetConstantCache(m_ClampCache, t - 1000.0f, first, m_Curve[0].value);
    }
    return EvaluateCache(m_ClampCache, t);
}

// Times from the first to the last key, both included, come back unchanged. With keys from 0 to 2,
// 2.5 becomes 0.5 under repeat and 1.5 under ping-pong.
template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return t;
    const float begin = m_Curve[0].time;
    const float end = m_Curve[n - 1].time;

    int code;
    if (t < begin)
        code = m_PreInfinity;
    else if (t > end)
        code = m_PostInfinity;
    else
        return t;

    const float range = end - begin;
    const float x = t - begin;
    if (code == kInternalRepeat)
        return begin + (x - range * std::floor(x / range));
    if (code == kInternalPingPong)
        return begin + (range - std::fabs(x - 2.0f * range * std::floor(x / (2.0f * range)) - range));
    return t < begin ? begin : end;
}

// Reads the main cache's index as a search hint but writes nothing, so it can serve a const curve
// and leaves cached segments in place.
template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return CurveValueTraits<T>::Zero();

    const float w = WrapTime(t);
    int lhsIndex, rhsIndex;
    FindIndexForSampling(m_Cache, w, lhsIndex, rhsIndex);
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[rhsIndex];

    const float dx = rhs.time - lhs.time;
    float s = 0.0f;
    T m0 = CurveValueTraits<T>::Zero();
    T m1 = CurveValueTraits<T>::Zero();
    // Both keys are the same at the last key or on a one-key curve; s then stays 0 and the weights
    // below return that key's value.
    if (dx != 0.0f)
    {
        s = (w - lhs.time) / dx;
        m0 = lhs.outSlope * dx;
        m1 = rhs.inSlope * dx;
    }

    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights for the two values and the two slopes scaled by dx. Halfway, at s = 0.5,
    // they are 0.5, 0.125, 0.5 and -0.125.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = 3.0f * s2 - 2.0f * s3;
    const float h11 = s3 - s2;
    T value = lhs.value * h00 + m0 * h10 + rhs.value * h01 + m1 * h11;
    HandleSteppedCurveTpl(lhs, rhs, value);
    return value;
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(float t) const
{
    const int n = GetKeyCount();
    if (n == 0 || t <= m_Curve[0].time || t >= m_Curve[n - 1].time)
        return -1;
    // Picks the key strictly before t, so a time on an inner key gives the segment ending there,
    // unlike FindIndexForSampling. The clamp keeps a right neighbour for the result.
    return std::clamp(LowerBoundIndex(t) - 1, 0, n - 2);
}

// Tries up to three segments on the side of the hint where t lies, and only when three keys exist
// on that side; otherwise it falls back to the binary search. An out-of-range hint is allowed.
template<class T>
int AnimationCurveTpl<T>::FindIndexWithHint(int hint, float t) const
{
    const int n = GetKeyCount();
    if (hint >= 0 && hint < n)
    {
        if (t > m_Curve[hint].time && hint + 3 < n)
        {
            for (int k = 0; k < 3; ++k)
            {
                if (t < m_Curve[hint + k + 1].time)
                    return hint + k;
            }
        }
        else if (t <= m_Curve[hint].time && hint - 3 >= 0)
        {
            for (int k = 0; k < 3; ++k)
            {
                if (m_Curve[hint - k - 1].time < t)
                    return hint - k - 1;
            }
        }
    }
    // Never returns -1, unlike FindIndex: times outside the keys give the first or last segment,
    // and a curve with fewer than two keys gives 0.
    return std::clamp(LowerBoundIndex(t) - 1, 0, std::max(n - 2, 0));
}

// These overloads give other sources access to the step templates, which are local to this file.
void HandleSteppedCurve(const KeyframeTpl<float>& key0, const KeyframeTpl<float>& key1, float& value)
{
    HandleSteppedCurveTpl(key0, key1, value);
}
void HandleSteppedCurve(const KeyframeTpl<Vector3f>& key0, const KeyframeTpl<Vector3f>& key1, Vector3f& value)
{
    HandleSteppedCurveTpl(key0, key1, value);
}
void HandleSteppedCurve(const KeyframeTpl<Quaternionf>& key0, const KeyframeTpl<Quaternionf>& key1, Quaternionf& value)
{
    HandleSteppedCurveTpl(key0, key1, value);
}
void HandleSteppedTangent(const KeyframeTpl<float>& key0, const KeyframeTpl<float>& key1, float& tangent)
{
    HandleSteppedTangentTpl(key0, key1, tangent);
}
void HandleSteppedTangent(const KeyframeTpl<Vector3f>& key0, const KeyframeTpl<Vector3f>& key1, Vector3f& tangent)
{
    HandleSteppedTangentTpl(key0, key1, tangent);
}
void HandleSteppedTangent(const KeyframeTpl<Quaternionf>& key0, const KeyframeTpl<Quaternionf>& key1, Quaternionf& tangent)
{
    HandleSteppedTangentTpl(key0, key1, tangent);
}

// The member definitions live in this file and the header declares these instantiations extern, so
// a value type not listed here would fail to link.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
