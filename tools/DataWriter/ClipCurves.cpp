// Key curves to a clip's streamed, dense and constant parts.
#include "tools/DataWriter/ClipCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include "Runtime/Animation/AnimationClip.h"

namespace
{
// The segment from key a to key b as ((a u + b) u + c) u + d, u = t - a.time;
// the last key holds its value.
void SegmentCoefficients(const DescribedCurveKey& k0, const DescribedCurveKey* k1, float out[4])
{
    // BuildClipCurves also passes no second key for a curve that starts late, to hold its first
    // value until its first key.
    if (k1 == nullptr)
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = k0.value;
        return;
    }
    // The divisions below need a dt above zero, so the key times must rise strictly.
    const double dt = double(k1->time) - double(k0.time);
    const double dv = double(k1->value) - double(k0.value);
    const double m0 = k0.outSlope;
    const double m1 = k1->inSlope;
    // A cubic through both values with the given slopes at its ends. Keys (0, 0) and (2, 4) with
    // flat slopes give a = -1, b = 3, c = 0, d = 0, and at u = 2 that is -8 + 12 = 4.
    out[0] = float((m0 + m1 - 2.0 * dv / dt) / (dt * dt));
    out[1] = float((3.0 * dv / dt - 2.0 * m0 - m1) / dt);
    out[2] = float(m0);
    out[3] = k0.value;
}

// Keeps the float's bits, not its value: 1.0 becomes 0x3F800000. This lets times and coefficients
// share one word array with counts and curve indices.
uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// Copies the values into memory of the allocator, so the vector can go away afterwards.
template<class T>
void Store(kinemo::OffsetArray<T>& array, const std::vector<T>& values, kinemo::memory::Allocator& allocator)
{
    array.size = uint32_t(values.size());
    T* data = kinemo::NewArrayInAllocator<T>(allocator, array.size, 4);
    for (uint32_t i = 0; i < array.size; ++i)
        data[i] = values[i];
    array.data.Set(data);
}
}

// Holds the first value before the first key and the last value after the last one; a curve
// without keys is 0. The keys must be in order of time.
float EvaluateDescribedCurve(const std::vector<DescribedCurveKey>& keys, float time)
{
    if (keys.empty())
        return 0.0f;
    if (time <= keys.front().time)
        return keys.front().value;
    // A time exactly on an inner key falls into the segment starting there, where u is 0 and the
    // result is that key's value.
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        if (time < keys[i + 1].time)
        {
            float c[4];
            SegmentCoefficients(keys[i], &keys[i + 1], c);
            const float u = time - keys[i].time;
            return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
        }
    return keys.back().value;
}

bool BuildClipCurves(kinemo::ClipMuscleConstant& muscle, const std::vector<DescribedClipCurve>& curves,
                     kinemo::memory::Allocator& allocator, std::string& error)
{
    // Sorts the curves by part, keeping their given order within each. The pointers refer into
    // curves, and part is used as an index, so it must be one of the three values.
    std::vector<const DescribedClipCurve*> parts[3];
    for (const DescribedClipCurve& curve : curves)
    {
        if (curve.keys.empty())
        {
            error = "a curve needs a key";
            return false;
        }
        // The negated comparison refuses equal times, which would divide by zero, and also NaN.
        for (size_t k = 1; k < curve.keys.size(); ++k)
            if (!(curve.keys[k].time > curve.keys[k - 1].time))
            {
                error = "key times must rise";
                return false;
            }
        parts[curve.part].push_back(&curve);
    }
    const std::vector<const DescribedClipCurve*>& streamed = parts[DescribedClipCurve::kStreamed];
    const std::vector<const DescribedClipCurve*>& dense = parts[DescribedClipCurve::kDense];
    const std::vector<const DescribedClipCurve*>& constant = parts[DescribedClipCurve::kConstant];

    kinemo::Clip* clip = kinemo::NewInAllocator<kinemo::Clip>(allocator, 16);
    // Streamed: at each key time, the segments of the curves keyed there; every
    // curve is keyed at the first frame, holding its first value until its first key.
    std::map<float, std::vector<std::pair<uint32_t, const DescribedCurveKey*>>> frames;
    float first = std::numeric_limits<float>::infinity();
    for (const DescribedClipCurve* curve : streamed)
        first = std::min(first, curve->keys.front().time);
    for (uint32_t c = 0; c < streamed.size(); ++c)
    {
        const std::vector<DescribedCurveKey>& keys = streamed[c]->keys;
        // The null key marks a held start. With first keys at 0 and 0.5, the frame at 0 gets a key
        // of the first curve and a hold of the second, and the second's own key comes at 0.5.
        if (keys.front().time > first)
            frames[first].emplace_back(c, nullptr);
        for (const DescribedCurveKey& key : keys)
            frames[key.time].emplace_back(c, &key);
    }
    std::vector<uint32_t> words;
    // The map yields the frames in order of time. Each becomes its time, its number of curves and
    // five words per curve, so a frame with two curves takes 12 words.
    for (const auto& frame : frames)
    {
        words.push_back(FloatWord(frame.first));
        words.push_back(uint32_t(frame.second.size()));
        for (const auto& entry : frame.second)
        {
            const std::vector<DescribedCurveKey>& keys = streamed[entry.first]->keys;
            float coefficients[4];
            if (entry.second == nullptr)
                SegmentCoefficients(keys.front(), nullptr, coefficients);
            else
            {
                // The entry points into this same key vector, so the difference is the key's
                // index.
                const size_t index = size_t(entry.second - keys.data());
                SegmentCoefficients(keys[index], index + 1 < keys.size() ? &keys[index + 1] : nullptr, coefficients);
            }
            words.push_back(entry.first);
            for (float coefficient : coefficients)
                words.push_back(FloatWord(coefficient));
        }
    }
    if (!streamed.empty())
    {
        // A closing frame at infinity without curves, later than any finite key time. Without
        // streamed curves the array stays empty.
        words.push_back(FloatWord(std::numeric_limits<float>::infinity()));
        words.push_back(0);
    }
    Store(clip->m_StreamedClip.data, words, allocator);
    clip->m_StreamedClip.curveCount = uint32_t(streamed.size());

    // Dense: frames from the earliest key to the latest, at the shared rate.
    if (!dense.empty())
    {
        const float rate = dense.front()->sampleRate;
        float begin = std::numeric_limits<float>::infinity(), end = -std::numeric_limits<float>::infinity();
        for (const DescribedClipCurve* curve : dense)
        {
            if (curve->sampleRate != rate || !(rate > 0.0f) || !std::isfinite(rate))
            {
                error = "the dense curves need one positive sample rate";
                return false;
            }
            begin = std::min(begin, curve->keys.front().time);
            end = std::max(end, curve->keys.back().time);
        }
        // One second at rate 30 gives 30 steps and so 31 frames. The small amount taken off keeps
        // a rounding error such as 30.00001 from adding a frame; a single key still gives one
        // frame.
        const double span = std::ceil(double(end - begin) * rate - 1e-4);
        // Checked while still a double, before the conversion to a 32-bit integer.
        if (span > 1e6)
        {
            error = "the dense curves span too many frames";
            return false;
        }
        const int32_t frameCount = int32_t(span) + 1;
        std::vector<float> samples;
        // Samples are stored frame by frame, with all dense curves of a frame side by side. A last
        // frame beyond the latest key repeats the held value.
        for (int32_t f = 0; f < frameCount; ++f)
            for (const DescribedClipCurve* curve : dense)
                samples.push_back(EvaluateDescribedCurve(curve->keys, begin + float(f) / rate));
        clip->m_DenseClip.m_FrameCount = frameCount;
        clip->m_DenseClip.m_CurveCount = uint32_t(dense.size());
        clip->m_DenseClip.m_SampleRate = rate;
        clip->m_DenseClip.m_BeginTime = begin;
        Store(clip->m_DenseClip.m_SampleArray, samples, allocator);
    }

    // Only the first key counts for a constant curve; later ones are ignored.
    std::vector<float> constants;
    for (const DescribedClipCurve* curve : constant)
        constants.push_back(curve->keys.front().value);
    Store(clip->m_ConstantClip.data, constants, allocator);
    // Attached only after the checks have passed, so a refused set of curves leaves muscle
    // unchanged.
    muscle.m_Clip.Set(clip);

    // Per curve in buffer order: its values at the clip's start and stop, and its slot.
    std::vector<kinemo::ValueDelta> deltas;
    // -1 stands for a slot without a curve; clearing them all first removes entries from an
    // earlier fill.
    for (int32_t slot = 0; slot < int32_t(kinemo::kClipMuscleSlotCount); ++slot)
        muscle.m_IndexArray[uint32_t(slot)] = -1;
    // Counts on through the streamed, dense and constant parts: after two streamed and one dense
    // curve, the first constant one has index 3.
    int32_t index = 0;
    for (const auto& part : parts)
        for (const DescribedClipCurve* curve : part)
        {
            kinemo::ValueDelta delta;
            const bool isConstant = curve->part == DescribedClipCurve::kConstant;
            // The clip's start and stop times must be set before this call. A constant curve uses
            // its first key here as well, to agree with the value stored above.
            delta.m_Start = isConstant ? curve->keys.front().value : EvaluateDescribedCurve(curve->keys, muscle.m_StartTime);
            delta.m_Stop = isConstant ? curve->keys.front().value : EvaluateDescribedCurve(curve->keys, muscle.m_StopTime);
            deltas.push_back(delta);
            // A curve with a slot outside the range still has its delta and its index, but no slot
            // leads to it. If two curves name the same slot, the later one takes it.
            if (curve->slot >= 0 && uint32_t(curve->slot) < kinemo::kClipMuscleSlotCount)
                muscle.m_IndexArray[uint32_t(curve->slot)] = index;
            ++index;
        }
    Store(muscle.m_ValueArrayDelta, deltas, allocator);
    return true;
}

bool FillMuscleClipCurves(AnimationClip& clip, const std::vector<DescribedClipCurve>& curves, std::string& error)
{
    // An existing block is filled in place and keeps its start and stop times, at which the deltas
    // are taken; only a clip without one gets a new block.
    kinemo::ClipMuscleConstant* muscle = clip.MuscleClipIfPresent();
    if (muscle == nullptr)
        muscle = &clip.PrepareMuscleClip(0);
    return BuildClipCurves(*muscle, curves, clip.GetMuscleAllocator(), error);
}
