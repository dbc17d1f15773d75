// Clip curve sampling, by whole clip and by slot, and the clip data check.
#include "Runtime/Animation/Kinemo/ClipSampling.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace kinemo
{
namespace
{
// Also the stride of the key cache. A cache entry has the same five places, but the first holds
// the key's frame time instead of the curve index.
const uint32_t kKeyWords = 5;   // curve index, a, b, c, d
// A frame with 3 keys spans 2 + 3 * 5 = 17 words.
const uint32_t kFrameWords = 2; // time, key count

// Copies the bits, since reading the word through a float pointer would break the aliasing rules.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Reads seven slots in a row, three for translation and four for rotation, each from its own
// curve, so a transform may be animated in part. All seven sample at the same time, so at most the
// first streamed read moves the key cache.
xform SampleSlotTransform(const ClipMuscleConstant& muscle, ClipMemory& memory, float clipTime, uint32_t first)
{
    float v[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const Clip* clip = muscle.m_Clip.Get();
    if (clip != nullptr)
        for (uint32_t k = 0; k < 7; ++k)
        {
            const int32_t index = muscle.m_IndexArray[first + k];
            if (index != -1)
                v[k] = SampleClipCurve(*clip, clipTime, memory, uint32_t(index));
        }
    // The four rotation components are sampled apart from each other and need not come out at unit
    // length, hence the normalising.
    xform x;
    x.t = float4{v[0], v[1], v[2], 0.0f};
    x.q = QuatNormalize(float4{v[3], v[4], v[5], v[6]});
    return x;
}
}

// Brings the key cache to the given time: afterwards a curve's entry holds the last key read for
// it at or before that time. Reading goes forward from the saved position, so rising times read
// each frame once; an earlier time starts again at word 0. The memory must belong to this one
// stream, as its position and cache mean nothing for another.
void SeekStreamedClip(const StreamedClip& streamed, ClipMemory& memory, float time)
{
    // Sampling several curves at one time comes through here once per curve; only the first call
    // has to move.
    if (time == memory.m_LastTime)
        return;
    uint32_t position = memory.m_ReadPosition;
    if (time < memory.m_LastTime)
        position = 0;
    const uint32_t* words = streamed.data.begin();
    const uint32_t size = streamed.data.size;
    float* cache = memory.m_KeyCache;
    // A checked stream ends in a frame no time passes; the bound keeps the
    // seek inside the words whatever it is given.
    while (position + kFrameWords <= size)
    {
        const float frameTime = WordAsFloat(words[position]);
        // Written as a negation so that a frame time that is not a number stops the reading as
        // well.
        if (!(frameTime <= time))
            break;
        const uint32_t keys = words[position + 1];
        const uint32_t* key = words + position + kFrameWords;
        for (uint32_t k = 0; k < keys; ++k, key += kKeyWords)
        {
            // Curve 3 has its entry at cache float 15. The curve index is used untested here;
            // CheckClip is what keeps it below the curve count.
            float* entry = cache + key[0] * kKeyWords;
            // The segment's polynomial runs in time since its key, so the key's time is kept
            // beside the coefficients.
            entry[0] = frameTime;
            std::memcpy(entry + 1, key + 1, 4 * sizeof(float));
        }
        position += kFrameWords + kKeyWords * keys;
    }
    // Time and position belong together: the position is that of the first frame not yet applied,
    // where the next later time goes on.
    memory.m_LastTime = time;
    memory.m_ReadPosition = position;
}

void SampleStreamedClip(const StreamedClip& streamed, ClipMemory& memory, float time, float* out)
{
    SeekStreamedClip(streamed, memory, time);
    const uint32_t count = streamed.curveCount;
    const float* entry = memory.m_KeyCache;
    uint32_t k = 0;
#if defined(__SSE2__)
    // Four curves a step: their twenty cached floats are five loads, turned
    // into lanes of times and coefficients; each lane computes what the
    // scalar tail below does, in the same order.
    const __m128 now = _mm_set1_ps(time);
    // Ten curves take two steps here and leave two for the tail. A step loads exactly its twenty
    // floats, so nothing is read past the last entry.
    for (; k + 4 <= count; k += 4, entry += 4 * kKeyWords)
    {
        const __m128 r0 = _mm_loadu_ps(entry);      // t0 a0 b0 c0
        const __m128 r1 = _mm_loadu_ps(entry + 4);  // d0 t1 a1 b1
        const __m128 r2 = _mm_loadu_ps(entry + 8);  // c1 d1 t2 a2
        const __m128 r3 = _mm_loadu_ps(entry + 12); // b2 c2 d2 t3
        const __m128 r4 = _mm_loadu_ps(entry + 16); // a3 b3 c3 d3
        // Per curve its (t, a, b, c), then those rows turned into lanes.
        __m128 t = r0;
        // The inner shuffle gives a1 b1 c1 c1, the outer one t1 a1 b1 c1. The next two lines build
        // t2 a2 b2 c2 and t3 a3 b3 c3 in the same way.
        __m128 a = _mm_shuffle_ps(r1, _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(0, 0, 3, 2)), _MM_SHUFFLE(2, 1, 2, 1));
        __m128 b = _mm_shuffle_ps(r2, r3, _MM_SHUFFLE(1, 0, 3, 2));
        __m128 c = _mm_shuffle_ps(_mm_shuffle_ps(r3, r4, _MM_SHUFFLE(0, 0, 3, 3)), r4, _MM_SHUFFLE(2, 1, 2, 0));
        // Before this line the four names hold one curve each; after it t holds the four times and
        // a, b and c the four coefficients of that name.
        _MM_TRANSPOSE4_PS(t, a, b, c);
        // The d values fit in no row above: the inner shuffles give d0 d0 d1 d1 and d2 d2 d3 d3,
        // and the outer one takes every other lane.
        const __m128 d = _mm_shuffle_ps(_mm_shuffle_ps(r1, r2, _MM_SHUFFLE(1, 1, 0, 0)),
                                        _mm_shuffle_ps(r3, r4, _MM_SHUFFLE(3, 3, 2, 2)), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 u = _mm_sub_ps(now, t);
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(a, u), b), u), c), u), d);
        _mm_storeu_ps(out + k, v);
    }
#endif
    for (; k < count; ++k, entry += kKeyWords)
    {
        const float u = time - entry[0];
        // The cubic in Horner form. With a, b, c, d = 1, 0, 2, 3 and u = 2 it is ((1 * 2 + 0) * 2
        // + 2) * 2 + 3 = 15.
        out[k] = ((entry[1] * u + entry[2]) * u + entry[3]) * u + entry[4];
    }
}

// Turns a time into a frame number by truncation: at 30 samples a second from 0, time 0.55 gives
// 16.5, so frames 16 and 17 with fraction 0.5. Past the last frame both pointers are the last
// frame and the fraction has no effect. A part with curves must have at least one frame.
void DenseClipFramePair(const DenseClip& dense, float time, const float*& frameA, const float*& frameB, float& fraction)
{
    const float x = (time - dense.m_BeginTime) * dense.m_SampleRate;
    float whole;
    fraction = std::modf(x, &whole);
    const int32_t last = dense.m_FrameCount - 1;
    // Whole frame numbers beyond the 32-bit range (or none, for a time that is
    // not a number) are clamped before the conversion.
    const int32_t i = !(whole == whole)        ? 0
                      : whole < -2147483520.0f ? INT32_MIN + 1
                      : whole > 2147483520.0f  ? INT32_MAX - 1
                                               : int32_t(whole);
    const int32_t i0 = i < 0 ? 0 : (i > last ? last : i);
    // The clamps above stop one short of the 32-bit ends, so i + 1 cannot overflow.
    const int32_t i1 = i + 1 < 0 ? 0 : (i + 1 > last ? last : i + 1);
    const float* samples = dense.m_SampleArray.begin();
    // Widened before multiplying, so a large frame number times the curve count does not wrap at
    // 32 bits.
    frameA = samples + size_t(i0) * dense.m_CurveCount;
    frameB = samples + size_t(i1) * dense.m_CurveCount;
}

void SampleDenseClip(const DenseClip& dense, float time, float* out)
{
    const float* a;
    const float* b;
    float fraction;
    DenseClipFramePair(dense, time, a, b, fraction);
    for (uint32_t k = 0; k < dense.m_CurveCount; ++k)
        out[k] = a[k] + fraction * (b[k] - a[k]);
}

float SampleDenseClipCurve(const DenseClip& dense, uint32_t curve, float time)
{
    const float* a;
    const float* b;
    float fraction;
    DenseClipFramePair(dense, time, a, b, fraction);
    return a[curve] + fraction * (b[curve] - a[curve]);
}

// The count comes from the caller and may differ from the stored size: with 5 asked and 3 stored,
// three values are copied and two zeros written.
void SampleConstantClip(const ConstantClip& constant, uint32_t count, float* out)
{
    // Curves the set binds past the stored values read 0.
    const uint32_t stored = count < constant.data.size ? count : constant.data.size;
    if (stored != 0)
        std::memcpy(out, constant.data.begin(), stored * sizeof(float));
    for (uint32_t k = stored; k < count; ++k)
        out[k] = 0.0f;
}

float ConstantClipValue(const ConstantClip& constant, uint32_t curve)
{
    return curve < constant.data.size ? constant.data[curve] : 0.0f;
}

// The out pointer moves past each part, so out[i] is the value of curve index i. The buffer needs
// room for the streamed and dense counts plus the memory's constant count.
void SampleClip(const Clip& clip, float time, ClipMemory& memory, float* out)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (streamed != 0)
    {
        SampleStreamedClip(clip.m_StreamedClip, memory, time, out);
        out += streamed;
    }
    const uint32_t dense = clip.m_DenseClip.m_CurveCount;
    if (dense != 0)
    {
        SampleDenseClip(clip.m_DenseClip, time, out);
        out += dense;
    }
    if (memory.m_ConstantCurveCount != 0)
        SampleConstantClip(clip.m_ConstantClip, memory.m_ConstantCurveCount, out);
}

// Finds the part by index and gives the value SampleClip would write at that place. With 10
// streamed and 4 dense curves, index 15 becomes 5, passes the dense part and reads constant 1. A
// streamed curve moves the shared key cache.
float SampleClipCurve(const Clip& clip, const float& time, ClipMemory& memory, uint32_t curveIndex)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (curveIndex < streamed)
    {
        SeekStreamedClip(clip.m_StreamedClip, memory, time);
        const float* entry = memory.m_KeyCache + size_t(curveIndex) * kKeyWords;
        const float u = time - entry[0];
        return ((entry[1] * u + entry[2]) * u + entry[3]) * u + entry[4];
    }
    const uint32_t k = curveIndex - streamed;
    if (k < clip.m_DenseClip.m_CurveCount)
        return SampleDenseClipCurve(clip.m_DenseClip, k, time);
    return ConstantClipValue(clip.m_ConstantClip, k - clip.m_DenseClip.m_CurveCount);
}

xform SampleMotionX(const ClipMuscleConstant& muscle, ClipMemory& memory, float clipTime)
{
    return SampleSlotTransform(muscle, memory, clipTime, kMotionSlot);
}

xform SampleRootX(const ClipMuscleConstant& muscle, ClipMemory& memory, float clipTime)
{
    return SampleSlotTransform(muscle, memory, clipTime, kRootSlot);
}

// Goal 2 starts at slot 28. The goal must be below 4, as slot 42 begins the body muscles.
xform SampleGoalX(const ClipMuscleConstant& muscle, ClipMemory& memory, float clipTime, uint32_t goal)
{
    return SampleSlotTransform(muscle, memory, clipTime, kGoalSlot + 7 * goal);
}

bool HasMotionCurves(const ClipMuscleConstant& muscle)
{
    for (uint32_t k = 0; k < 7; ++k)
        if (muscle.m_IndexArray[kMotionSlot + k] != -1)
            return true;
    return false;
}

// The buffer is indexed by curve, as SampleClip fills it, and must reach the highest index the
// slots name.
void HumanPoseFromClipValues(const ClipMuscleConstant& muscle, const float* values, HumanPose& pose)
{
    HumanPoseFromCurves(
        muscle, [values](uint32_t index) { return values[index]; }, pose);
}

// Meant to run before sampling, since the samplers use key indices, frame counts and slot indices
// without testing them. On success the error string is left as it was.
bool CheckClip(const ClipMuscleConstant& muscle, std::string& error)
{
    const Clip* clip = muscle.m_Clip.Get();
    if (clip == nullptr)
        return true;
    const StreamedClip& streamed = clip->m_StreamedClip;
    const uint32_t size = streamed.data.size;
    const uint32_t* words = streamed.data.begin();
    // Each streamed curve needs a key of its own: the count is bounded by the words.
    if (uint64_t(streamed.curveCount) * kKeyWords > size)
    {
        error = "the streamed curve count " + std::to_string(streamed.curveCount) + " exceeds its data";
        return false;
    }
    if (size != 0 || streamed.curveCount != 0)
    {
        uint32_t position = 0;
        float previous = -std::numeric_limits<float>::infinity();
        bool first = true;
        while (position < size)
        {
            if (size - position < kFrameWords)
            {
                error = "a streamed frame at word " + std::to_string(position) + " runs past the data";
                return false;
            }
            const float time = WordAsFloat(words[position]);
            const uint32_t keys = words[position + 1];
            // Times must rise strictly. The first frame is exempt from the comparison, so it may
            // lie at minus infinity.
            if (std::isnan(time) || (!first && !(time > previous)))
            {
                error = "the streamed frame times do not rise at word " + std::to_string(position);
                return false;
            }
            // Multiplied in 64 bits: 858993460 keys times 5 would wrap to 4 in 32 bits and pass.
            // The subtraction cannot wrap, because the frame header was found to fit above.
            if (uint64_t(keys) * kKeyWords > size - position - kFrameWords)
            {
                error = "the keys of the streamed frame at word " + std::to_string(position) + " run past the data";
                return false;
            }
            for (uint32_t k = 0; k < keys; ++k)
                if (words[position + kFrameWords + k * kKeyWords] >= streamed.curveCount)
                {
                    error = "a streamed key names curve " + std::to_string(words[position + kFrameWords + k * kKeyWords]) +
                            " of " + std::to_string(streamed.curveCount);
                    return false;
                }
            position += kFrameWords + keys * kKeyWords;
            previous = time;
            first = false;
            // The end frame: the last one, keyless, past every key.
            if (position == size && (keys != 0 || !(time > -std::numeric_limits<float>::infinity())))
            {
                error = "the streamed data has no end frame";
                return false;
            }
        }
        if (first)
        {
            error = "the streamed data has no end frame";
            return false;
        }
    }
    const DenseClip& dense = clip->m_DenseClip;
    // A negative frame count counts as 0 here, so the cast cannot turn it into a huge one; the
    // test below refuses it.
    const uint64_t samples = uint64_t(dense.m_FrameCount < 0 ? 0 : uint32_t(dense.m_FrameCount)) * dense.m_CurveCount;
    if (dense.m_FrameCount < 0 || samples != dense.m_SampleArray.size || (dense.m_CurveCount != 0 && dense.m_FrameCount == 0) ||
        !std::isfinite(dense.m_SampleRate) || !std::isfinite(dense.m_BeginTime))
    {
        error = "the dense part's " + std::to_string(dense.m_FrameCount) + " frames of " + std::to_string(dense.m_CurveCount) +
                " curves do not match its " + std::to_string(dense.m_SampleArray.size) + " samples";
        return false;
    }
    const uint64_t curves = uint64_t(streamed.curveCount) + dense.m_CurveCount + clip->m_ConstantClip.data.size;
    // Bounds each slot by the curves of all three parts together, -1 being the one negative value
    // allowed.
    for (uint32_t slot = 0; slot < kClipMuscleSlotCount; ++slot)
    {
        const int32_t index = muscle.m_IndexArray[slot];
        if (index != -1 && (index < 0 || uint64_t(index) >= curves))
        {
            error =
                "human slot " + std::to_string(slot) + " names curve " + std::to_string(index) + " of " + std::to_string(curves);
            return false;
        }
    }
    return true;
}

// Counts and arrays go together, so the emptied clip still passes CheckClip. The value binding and
// the clip's times and flags stay.
void ClearClipCurves(ClipMuscleConstant& muscle)
{
    if (Clip* clip = muscle.m_Clip.Get())
    {
        clip->m_StreamedClip.data = OffsetArray<uint32_t>();
        clip->m_StreamedClip.curveCount = 0;
        clip->m_DenseClip.m_FrameCount = 0;
        clip->m_DenseClip.m_CurveCount = 0;
        clip->m_DenseClip.m_SampleArray = OffsetArray<float>();
        clip->m_ConstantClip.data = OffsetArray<float>();
    }
    // The slots must go with the curves: a left-over index would name one of 0 curves. From here
    // each slot reads its missing value.
    for (uint32_t slot = 0; slot < kClipMuscleSlotCount; ++slot)
        muscle.m_IndexArray[slot] = -1;
    muscle.m_ValueArrayDelta = OffsetArray<ValueDelta>();
}
}
