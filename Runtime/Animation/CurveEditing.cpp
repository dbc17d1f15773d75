// Key editing: one algorithm per operation over float, Vector3f and quaternion
// keys, working component by component.
#include "Runtime/Animation/CurveEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Math/MathConstants.h"

namespace
{

// These overloads let the templates below loop over the components of any key type. The Vector3f
// ones index from x, so x, y and z must lie next to each other as plain floats.
int ComponentCount(const float&) { return 1; }
int ComponentCount(const Vector3f&) { return 3; }
int ComponentCount(const Quaternionf&) { return 4; }
float& Component(float& v, int) { return v; }
float& Component(Vector3f& v, int i) { return (&v.x)[i]; }
float& Component(Quaternionf& v, int i) { return v[i]; }
float Component(const float& v, int) { return v; }
float Component(const Vector3f& v, int i) { return (&v.x)[i]; }
float Component(const Quaternionf& v, int i) { return v[i]; }

template<class T>
T Zero()
{
    T value;
    for (int c = 0; c < ComponentCount(value); ++c)
        Component(value, c) = 0.0f;
    return value;
}

// The editing functions work on a copy of the keys and write it back with AssignKeys, so a curve
// can be read and replaced in the same operation.
template<class T>
std::vector<KeyframeTpl<T>> CopyKeys(const AnimationCurveTpl<T>& curve)
{
    return std::vector<KeyframeTpl<T>>(curve.GetKeys().begin(), curve.GetKeys().end());
}

template<class T>
void AssignKeys(AnimationCurveTpl<T>& curve, const std::vector<KeyframeTpl<T>>& keys)
{
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.InvalidateCache();
}

// The key the segment (k0, k1) yields at t: Hermite value and one slope for both
// sides; stepped components hold k0's value with +infinity slopes. With
// wholeValueStep a step in any component keeps k0's whole value.
template<class T>
KeyframeTpl<T> KeyAtTime(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t, bool wholeValueStep)
{
    KeyframeTpl<T> key;
    key.time = t;
    const float dt = k1.time - k0.time;
    const float u = (t - k0.time) / dt;
    // Outside the segment, beyond a small rounding margin, the nearer end is held with flat slopes
    // instead of extending the cubic: for a segment from 1 to 2 s, t = 3 gives u = 2 and k1's
    // value.
    if (u < -0.00001f || u > 1.00001f)
    {
        key.value = u < 0.0f ? k0.value : k1.value;
        key.inSlope = key.outSlope = Zero<T>();
        return key;
    }
    const float u2 = u * u;
    const float u3 = u2 * u;
    bool anyStep = false;
    for (int c = 0; c < ComponentCount(key.value); ++c)
    {
        const float v0 = Component(k0.value, c);
        const float v1 = Component(k1.value, c);
        const float m0 = Component(k0.outSlope, c);
        const float m1 = Component(k1.inSlope, c);
        float value;
        float slope;
        // Steps are sorted out before the cubic, where an infinite slope times a zero weight would
        // give NaN.
        if (m0 == kInfinity || m1 == kInfinity)
        {
            value = v0;
            slope = kInfinity;
            anyStep = true;
        }
        else
        {
            // The slopes are per second and the cubic runs over u from 0 to 1, hence the factor
            // dt. From value 0 to 1 over 2 s with flat ends, u = 0.5 gives the value 0.5 and a
            // derivative of 1.5.
            value = (2.0f * u3 - 3.0f * u2 + 1.0f) * v0 + (u3 - 2.0f * u2 + u) * dt * m0 + (-2.0f * u3 + 3.0f * u2) * v1 +
                    (u3 - u2) * dt * m1;
            const float derivative = (6.0f * u2 - 6.0f * u) * v0 + (3.0f * u2 - 4.0f * u + 1.0f) * dt * m0 +
                                     (-6.0f * u2 + 6.0f * u) * v1 + (3.0f * u2 - 2.0f * u) * dt * m1;
            // Dividing by dt turns the derivative back into a slope per second, 1.5 / 2 = 0.75 in
            // that case. A span too short to divide by gets a fixed slope.
            slope = dt > 1.7453293e-7f ? derivative / dt : 5729578.0f;
        }
        Component(key.value, c) = value;
        Component(key.inSlope, c) = slope;
        Component(key.outSlope, c) = slope;
    }
    // Holding some components while others move would make a rotation that belongs to neither key,
    // so the value is held as a whole. The slopes stay as computed per component.
    if (wholeValueStep && anyStep)
        key.value = k0.value;
    return key;
}

template<class T>
constexpr bool IsQuaternion()
{
    return std::is_same_v<T, Quaternionf>;
}

// The key nearest to t: the first key not below t or the one before, whichever
// is closer (the earlier on a tie); the last key beyond the end.
template<class T>
int NearestKey(const std::vector<KeyframeTpl<T>>& keys, float t)
{
    // The list must not be empty, or the result is -1. With keys at 0, 1 and 2 s, t = 1.5 lies
    // midway between two keys and gives index 1.
    int index = 0;
    while (index < int(keys.size()) && keys[size_t(index)].time < t)
        ++index;
    if (index == int(keys.size()))
        return index - 1;
    if (index == 0)
        return 0;
    return t - keys[size_t(index - 1)].time <= keys[size_t(index)].time - t ? index - 1 : index;
}

// Segment for t: the last key with a time below t, clamped to [0, count - 2].
template<class T>
int SegmentFor(const std::vector<KeyframeTpl<T>>& keys, float t)
{
    // Needs at least two keys, since the clamp's upper bound would otherwise lie below 0. A time
    // equal to a key's selects the segment ending there: with keys at 0, 1 and 2 s, t = 1 gives
    // segment 0. That is why callers compare the time with both ends.
    int index = -1;
    for (int i = 0; i < int(keys.size()) && keys[size_t(i)].time < t; ++i)
        index = i;
    return std::clamp(index, 0, int(keys.size()) - 2);
}

// Both slopes of key k from the given neighbour values and time differences.
template<class T>
void SetSmoothedSlope(KeyframeTpl<T>& key, const T& previous, float previousDt, const T& next, float nextDt, float w)
{
    // w shifts the weight between the two sides: 0 averages them, 1 takes only the incoming slope
    // and -1 only the outgoing one. Values 0, 1 and 3 one second apart have slopes 1 and 2, so w =
    // 0 gives 1.5. A side with almost no time difference counts as flat.
    for (int c = 0; c < ComponentCount(key.value); ++c)
    {
        const float v = Component(key.value, c);
        const float out = std::fabs(nextDt) > 0.00001f ? (Component(next, c) - v) / nextDt : 0.0f;
        const float in = std::fabs(previousDt) > 0.00001f ? (v - Component(previous, c)) / previousDt : 0.0f;
        const float slope = (1.0f - w) / 2.0f * out + (1.0f + w) / 2.0f * in;
        Component(key.inSlope, c) = slope;
        Component(key.outSlope, c) = slope;
    }
}

// Gives the key the slope of the straight line from a to b. The key may itself be a or b, because
// only values and times are read and only slopes written. The two times must differ.
template<class T>
void SetEdgeSlope(KeyframeTpl<T>& key, const KeyframeTpl<T>& a, const KeyframeTpl<T>& b)
{
    for (int c = 0; c < ComponentCount(key.value); ++c)
    {
        const float slope = (Component(b.value, c) - Component(a.value, c)) / (b.time - a.time);
        Component(key.inSlope, c) = slope;
        Component(key.outSlope, c) = slope;
    }
}

// Smoothing with wrapped neighbours: after the last key comes key 1, before key 0
// the key before the last, one loop length away.
template<class T>
void LoopTangents(std::vector<KeyframeTpl<T>>& keys, int k, float w)
{
    const int n = int(keys.size());
    // With two keys there is no inner key to wrap to, so both ends get the slope of the line
    // between them.
    if (n < 3)
    {
        SetEdgeSlope(keys[size_t(k)], keys[0], keys[size_t(n - 1)]);
        return;
    }
    // With keys at 0, 1 and 3 s the loop is 3 s long. Key 0 then sees the middle key at -2 s, and
    // the last key sees it again at 4 s. When the first and last values agree, both ends get the
    // same slope and the loop passes the seam smoothly.
    const float loop = keys[size_t(n - 1)].time - keys[0].time;
    const KeyframeTpl<T>& previous = k == 0 ? keys[size_t(n - 2)] : keys[size_t(k - 1)];
    const KeyframeTpl<T>& next = k == n - 1 ? keys[1] : keys[size_t(k + 1)];
    const float previousTime = k == 0 ? previous.time - loop : previous.time;
    const float nextTime = k == n - 1 ? next.time + loop : next.time;
    KeyframeTpl<T>& key = keys[size_t(k)];
    SetSmoothedSlope(key, previous.value, key.time - previousTime, next.value, nextTime - key.time, w);
}

template<class Record>
void CutRecords(const std::vector<Record, LabelAllocator<Record, kMemAnimation>>& source,
                std::vector<Record, LabelAllocator<Record, kMemAnimation>>& destination, float lo, float hi, float a, float b,
                float sampleRate, bool addLoopKey)
{
    for (const Record& record : source)
    {
        // The whole record is copied first so that everything besides the keys is kept;
        // ExtractCurveRange then replaces the keys. A curve it refuses is left out of the
        // destination.
        Record cut = record;
        if (!ExtractCurveRange(record.curve, cut.curve, lo, hi))
            continue;
        cut.curve.SetPreInfinity(kWrapModeClampForever);
        cut.curve.SetPostInfinity(kWrapModeClampForever);
        if (addLoopKey)
        {
            // The loop key lies one sample after the range: from 1 to 2 s at 30 samples per second
            // it is placed at about 1.033 s.
            AddLoopKey(cut.curve, (b - a) + 1.0f / sampleRate);
            // The loop key repeats the first key's value, whose sign can be opposite to that of
            // the key now before it.
            if constexpr (std::is_same_v<Record, QuaternionCurve>)
                MakeLastQuaternionKeyContinuous(cut.curve);
        }
        destination.push_back(cut);
    }
}
}

// Copies the keys between begin and end and makes a key at each cut that does not fall on one. On
// false the destination is untouched. For keys at 0, 1, 2 and 3 s, the range 0.4 to 2.3 yields
// keys at 0.4, 1, 2 and 2.3, shifted to 0, 0.6, 1.6 and 1.9.
template<class T>
bool ExtractCurveRange(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float begin, float end)
{
    const std::vector<KeyframeTpl<T>> keys = CopyKeys(source);
    if (keys.size() < 2)
        return false;
    const float first = keys.front().time;
    const float last = keys.back().time;
    const float tb = std::clamp(begin, first, last);
    const float te = std::clamp(end, first, last);
    // A range wholly outside the keys is clamped to a single point and refused here, as is one
    // shorter than a millisecond.
    if (std::fabs(tb - te) < 0.001f)
        return false;
    int i = NearestKey(keys, tb);
    int j = NearestKey(keys, te);
    const int n = int(keys.size());
    std::vector<KeyframeTpl<T>> result;
    // A cut within a millisecond of a key takes the key itself with its own slopes. In all three
    // cases i ends as the first key still to be copied: past the nearest key it moves on by one,
    // before it that key is still to come.
    if (std::fabs(tb - keys[size_t(i)].time) < 0.001f)
        result.push_back(keys[size_t(i++)]);
    else if (tb > keys[size_t(i)].time)
    {
        result.push_back(KeyAtTime(keys[size_t(i)], keys[size_t(std::min(i + 1, n - 1))], tb, false));
        ++i;
    }
    else
        result.push_back(KeyAtTime(keys[size_t(std::max(i - 1, 0))], keys[size_t(i)], tb, false));
    KeyframeTpl<T> endKey;
    // The loop below stops before j. A matching key j is therefore not added twice, a key after
    // the cut is dropped, and when the cut lies past key j, j moves on so that this key is still
    // copied.
    if (std::fabs(te - keys[size_t(j)].time) < 0.001f)
        endKey = keys[size_t(j)];
    else if (te > keys[size_t(j)].time)
    {
        endKey = KeyAtTime(keys[size_t(j)], keys[size_t(std::min(j + 1, n - 1))], te, false);
        ++j;
    }
    else
        endKey = KeyAtTime(keys[size_t(std::max(j - 1, 0))], keys[size_t(j)], te, false);
    for (int k = i; k < j; ++k)
        result.push_back(keys[size_t(k)]);
    result.push_back(endKey);
    // Times are shifted by the requested begin, not the clamped one: if the first key is at 0 and
    // begin is -1, that key lands at 1 s.
    for (KeyframeTpl<T>& key : result)
        key.time -= begin;
    AssignKeys(destination, result);
    return true;
}

// Closes a loop by repeating the first key's value at the given time, which must lie after the
// last key. Both ends are then smoothed across the seam: values 0 and 2 at 0 and 1 s with a loop
// key at 2 s give slopes of -2 and 2 on either side of the seam, so both ends become flat.
template<class T>
void AddLoopKey(AnimationCurveTpl<T>& curve, float time)
{
    if (curve.GetKeyCount() < 2)
        return;
    KeyframeTpl<T> key = curve.GetKey(0);
    key.time = time;
    key.inSlope = key.outSlope = curve.GetKey(0).outSlope;
    curve.AddKey(key);
    std::vector<KeyframeTpl<T>> keys = CopyKeys(curve);
    LoopTangents(keys, 0, 0.0f);
    LoopTangents(keys, int(keys.size()) - 1, 0.0f);
    AssignKeys(curve, keys);
}

void MakeLastQuaternionKeyContinuous(AnimationCurveQuat& curve)
{
    std::vector<KeyframeTpl<Quaternionf>> keys = CopyKeys(curve);
    if (keys.size() < 2)
        return;
    Quaternionf& last = keys.back().value;
    // q and -q are the same rotation, but blending components between opposite signs takes the
    // long way round. The slopes are then rebuilt, since the old ones belong to the old sign.
    if (Dot(last, keys[keys.size() - 2].value) < 0.0f)
        last = -last;
    LoopTangents(keys, int(keys.size()) - 1, 0.0f);
    AssignKeys(curve, keys);
}

// An end key takes the slope of its only segment and w has no effect there. An index out of range
// or a curve of fewer than two keys is left unchanged.
template<class T>
void SmoothTangents(AnimationCurveTpl<T>& curve, int k, float w)
{
    std::vector<KeyframeTpl<T>> keys = CopyKeys(curve);
    const int n = int(keys.size());
    if (n < 2 || k < 0 || k >= n)
        return;
    KeyframeTpl<T>& key = keys[size_t(k)];
    if (k == 0)
        SetEdgeSlope(key, keys[0], keys[1]);
    else if (k == n - 1)
        SetEdgeSlope(key, keys[size_t(n - 2)], keys[size_t(n - 1)]);
    else
        SetSmoothedSlope(key, keys[size_t(k - 1)].value, key.time - keys[size_t(k - 1)].time, keys[size_t(k + 1)].value,
                         keys[size_t(k + 1)].time - key.time, w);
    AssignKeys(curve, keys);
}

int AddKeySmoothTangents(AnimationCurve& curve, float time, float value)
{
    const int k = curve.AddKey(Keyframe(time, value));
    if (k < 0)
        return -1;
    // The neighbours are smoothed as well because the new key changes what they average over. The
    // order does not matter, as smoothing reads only values and times.
    if (k > 0)
        SmoothTangents(curve, k - 1, 0.0f);
    SmoothTangents(curve, k, 0.0f);
    if (k + 1 < curve.GetKeyCount())
        SmoothTangents(curve, k + 1, 0.0f);
    return k;
}

// Removes the key and adds it again, so the returned index can differ from the one passed in; a
// bad index gives -1 and changes nothing.
int MoveKey(AnimationCurve& curve, int index, const Keyframe& key)
{
    if (index < 0 || index >= curve.GetKeyCount())
        return -1;
    const float removedTime = curve.GetKey(index).time;
    curve.RemoveKeys(index, index + 1);
    const std::vector<Keyframe> keys = CopyKeys(curve);
    const int n = int(keys.size());
    int at = 0;
    while (at < n && keys[size_t(at)].time < key.time)
        ++at;
    Keyframe moved = key;
    auto near = [&](int i) { return i >= 0 && i < n && std::fabs(keys[size_t(i)].time - key.time) <= 0.00001f; };
    // If another key already sits at the wanted time, the moved key goes back to its old time but
    // keeps its new value and slopes. Moving the key at 2 s onto one at 1 s leaves it at 2 s.
    // Indices outside the list count as not near.
    if (near(at - 1) || near(at) || near(at + 1) || near(n - 1))
        moved.time = removedTime;
    return curve.AddKey(moved);
}

// Writes a float curve into one component of a vector curve. Keys are first inserted at the float
// curve's times, then each key of the vector curve gets that component, so the keys hold the union
// of both sets of times. Inserted keys sample the existing curve so that the other components keep
// their course.
template<class T>
void SetComponentCurve(const AnimationCurve& floatCurve, int component, AnimationCurveTpl<T>& vectorCurve)
{
    const std::vector<Keyframe> source = CopyKeys(floatCurve);
    // Both wrap modes come from component 0 alone; those of the other components' curves are
    // ignored.
    if (component == 0)
    {
        vectorCurve.SetPreInfinityInternal(floatCurve.GetPreInfinityInternal());
        vectorCurve.SetPostInfinityInternal(floatCurve.GetPostInfinityInternal());
    }
    if (vectorCurve.GetKeyCount() == 0)
    {
        std::vector<KeyframeTpl<T>> keys;
        for (const Keyframe& key : source)
        {
            KeyframeTpl<T> made;
            made.time = key.time;
            made.value = made.inSlope = made.outSlope = Zero<T>();
            Component(made.value, component) = key.value;
            Component(made.inSlope, component) = key.inSlope;
            Component(made.outSlope, component) = key.outSlope;
            keys.push_back(made);
        }
        AssignKeys(vectorCurve, keys);
        return;
    }
    for (const Keyframe& key : source)
    {
        // Copied anew on each pass, because a key added before can split the segment the next one
        // falls into.
        const std::vector<KeyframeTpl<T>> keys = CopyKeys(vectorCurve);
        // One key makes no segment, so it is repeated at the new time. There is at least one here,
        // since the empty curve was handled above.
        if (keys.size() < 2)
        {
            KeyframeTpl<T> copy = keys[0];
            copy.time = key.time;
            vectorCurve.AddKey(copy);
            continue;
        }
        const int segment = SegmentFor(keys, key.time);
        const KeyframeTpl<T>& left = keys[size_t(segment)];
        const KeyframeTpl<T>& right = keys[size_t(segment + 1)];
        if (std::fabs(key.time - left.time) < 2e-6f || std::fabs(key.time - right.time) < 2e-6f)
            continue;
        vectorCurve.AddKey(KeyAtTime(left, right, key.time, IsQuaternion<T>()));
    }
    std::vector<KeyframeTpl<T>> keys = CopyKeys(vectorCurve);
    for (KeyframeTpl<T>& key : keys)
    {
        // With no source keys the component is set to 0, and with one key it is that constant
        // throughout.
        Keyframe taken(key.time, 0.0f);
        if (source.size() == 1)
            taken.value = source[0].value;
        else if (source.size() >= 2)
        {
            const int segment = SegmentFor(source, key.time);
            const Keyframe& left = source[size_t(segment)];
            const Keyframe& right = source[size_t(segment + 1)];
            // On a matching time the source key is taken as it is, since sampling would replace
            // separate in and out slopes by a single one.
            if (std::fabs(key.time - left.time) < 2e-6f)
                taken = left;
            else if (std::fabs(key.time - right.time) < 2e-6f)
                taken = right;
            else
                taken = KeyAtTime(left, right, key.time, false);
        }
        Component(key.value, component) = taken.value;
        Component(key.inSlope, component) = taken.inSlope;
        Component(key.outSlope, component) = taken.outSlope;
    }
    AssignKeys(vectorCurve, keys);
}

// Flips signs so that neighbouring keys lie on the same side, where blending takes the short way:
// A, -A, A becomes A, A, A. The first key is compared with the last one to suit looping. All
// slopes are then rebuilt, as the old ones do not fit flipped values.
void MakeQuaternionKeysContinuous(AnimationCurveQuat& curve)
{
    std::vector<KeyframeTpl<Quaternionf>> keys = CopyKeys(curve);
    const int n = int(keys.size());
    if (n < 2)
        return;
    Quaternionf previous = keys.back().value;
    for (KeyframeTpl<Quaternionf>& key : keys)
    {
        if (Dot(previous, key.value) < 0.0f)
            key.value = -key.value;
        previous = key.value;
    }
    for (int i = 0; i < n; ++i)
    {
        KeyframeTpl<Quaternionf>& key = keys[size_t(i)];
        if (i == 0)
            SetEdgeSlope(key, keys[0], keys[1]);
        else if (i == n - 1)
            SetEdgeSlope(key, keys[size_t(n - 2)], keys[size_t(n - 1)]);
        else
        {
            const KeyframeTpl<Quaternionf>& a = keys[size_t(i - 1)];
            const KeyframeTpl<Quaternionf>& b = keys[size_t(i + 1)];
            for (int c = 0; c < 4; ++c)
            {
                // The same average as SetSmoothedSlope with w = 0: a side with almost no time
                // difference adds a zero slope.
                const float dIn = key.time - a.time;
                const float dOut = b.time - key.time;
                const float in = std::fabs(dIn) > 1e-5f ? (key.value[c] - a.value[c]) / dIn : 0.0f;
                const float out = std::fabs(dOut) > 1e-5f ? (b.value[c] - key.value[c]) / dOut : 0.0f;
                key.inSlope[c] = key.outSlope[c] = 0.5f * in + 0.5f * out;
            }
        }
    }
    AssignKeys(curve, keys);
}

// Appends the cut curves to the destination's lists without clearing them. The two clips must be
// different objects, because each source list is walked while its destination list grows. For the
// cut itself a and b may come in either order.
void CutClipCurves(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopKey)
{
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    const float rate = source.GetSampleRate();
    CutRecords(source.GetRotationCurves(), destination.GetRotationCurves(), lo, hi, a, b, rate, addLoopKey);
    CutRecords(source.GetPositionCurves(), destination.GetPositionCurves(), lo, hi, a, b, rate, addLoopKey);
    CutRecords(source.GetScaleCurves(), destination.GetScaleCurves(), lo, hi, a, b, rate, addLoopKey);
    CutRecords(source.GetFloatCurves(), destination.GetFloatCurves(), lo, hi, a, b, rate, addLoopKey);
}

// The template bodies are in this source file, so other files can link only against the types
// listed here; a new key type needs its own lines. SetComponentCurve has no float version, as a
// float curve has no separate components to fill.
template bool ExtractCurveRange(const AnimationCurve&, AnimationCurve&, float, float);
template bool ExtractCurveRange(const AnimationCurveVec3&, AnimationCurveVec3&, float, float);
template bool ExtractCurveRange(const AnimationCurveQuat&, AnimationCurveQuat&, float, float);
template void AddLoopKey(AnimationCurve&, float);
template void AddLoopKey(AnimationCurveVec3&, float);
template void AddLoopKey(AnimationCurveQuat&, float);
template void SmoothTangents(AnimationCurve&, int, float);
template void SmoothTangents(AnimationCurveVec3&, int, float);
template void SmoothTangents(AnimationCurveQuat&, int, float);
template void SetComponentCurve(const AnimationCurve&, int, AnimationCurveVec3&);
template void SetComponentCurve(const AnimationCurve&, int, AnimationCurveQuat&);
