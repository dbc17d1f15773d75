// Keyframe curves: sorted keys with in and out slopes evaluated as cubic Hermite
// segments, wrap rules before and after the keys, and a per-curve segment cache.
// One template serves float, Vector3f and Quaternionf values.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;  // slope arriving at the key; +infinity marks a step
    T outSlope; // slope leaving the key; +infinity marks a step

    KeyframeTpl();
    // Slopes zero.
    KeyframeTpl(float inTime, const T& inValue);

    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// Stored wrap codes.
enum CurveWrapCode
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2,
};

// Wrap modes as the scripting API numbers them.
enum CurvePublicWrapMode
{
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8,
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef std::vector<Keyframe, LabelAllocator<Keyframe, kMemAnimation>> KeyframeContainer;

    // Coefficients of one segment: value = ((c0 u + c1) u + c2) u + c3, u = t - time.
    struct Cache
    {
        int index;     // left key of the cached segment: the next search's first guess
        float time;    // start of the covered time range (+infinity: nothing hits)
        float timeEnd; // end of the range, exclusive
        T coeff[4];

        Cache();
        void Invalidate();
    };

    AnimationCurveTpl();

    void InvalidateCache();

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // Replaces all keys; the caller supplies them sorted by time.
    void Assign(const Keyframe* begin, const Keyframe* end);

    // Times of the first and last key; (+infinity, -infinity) without keys.
    void GetRange(float& first, float& last) const;
    // Inserts in time order and returns the index; -1 (nothing inserted) for a duplicate time.
    int AddKey(const Keyframe& key);
    // Removes the keys in [first, last) and returns the new count.
    int RemoveKeys(int first, int last);
    // Times times factor, slopes divided by it.
    void ScaleTime(float factor);

    // Public wrap modes in and out; 2 loop, 4 ping-pong, anything else clamp (read back as 8).
    void SetPreInfinity(int mode);
    void SetPostInfinity(int mode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    // Stored wrap codes, taken as they come (stored curves and compressed records).
    void SetPreInfinityInternal(int code) { m_PreInfinity = code; }
    void SetPostInfinityInternal(int code) { m_PostInfinity = code; }

    // Wrapped evaluation through the cache; 0 keys give zero, one key its value.
    T Evaluate(float t);
    // Evaluation clamped to the key range through the clamp cache; wrap codes ignored.
    T EvaluateClamp(float t);
    // Evaluation of the wrapped time without touching the caches.
    T EvaluateWithoutCache(float t) const;
    float WrapTime(float t) const;

    // Segment index for a time strictly inside the key range, else -1.
    int FindIndex(float t) const;
    int FindIndexWithHint(int hint, float t) const;
    // Left and right keys of the segment holding t, starting from the cache's index.
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;

    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        if (transfer.IsReading())
            InvalidateCache();
    }

private:
    static T EvaluateCache(const Cache& cache, float t);
    static void SetConstantCache(Cache& cache, float time, float timeEnd, const T& value);
    int LowerBoundIndex(float t) const;

    Cache m_Cache;
    Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

typedef KeyframeTpl<float> Keyframe;
typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

// For samplers that evaluate a segment themselves: a stepped segment (key0's out
// slope or key1's in slope +infinity) holds key0's value, and its tangent is +infinity.
// Vector3f works per component; a quaternion value is replaced whole if any component steps.
void HandleSteppedCurve(const KeyframeTpl<float>& key0, const KeyframeTpl<float>& key1, float& value);
void HandleSteppedCurve(const KeyframeTpl<Vector3f>& key0, const KeyframeTpl<Vector3f>& key1, Vector3f& value);
void HandleSteppedCurve(const KeyframeTpl<Quaternionf>& key0, const KeyframeTpl<Quaternionf>& key1, Quaternionf& value);
void HandleSteppedTangent(const KeyframeTpl<float>& key0, const KeyframeTpl<float>& key1, float& tangent);
void HandleSteppedTangent(const KeyframeTpl<Vector3f>& key0, const KeyframeTpl<Vector3f>& key1, Vector3f& tangent);
void HandleSteppedTangent(const KeyframeTpl<Quaternionf>& key0, const KeyframeTpl<Quaternionf>& key1, Quaternionf& tangent);
