// Pose application: bindings kept current, states ordered by layer and name,
// weights taken layer by layer from the top, curve values blended per target
// (rotations with a sign rule and normalisation), additive states on top, and
// the animated transforms told that they changed.
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Summed weights at or below this are treated as nothing to normalise, and BlendAll leaves out
// states whose final weight does not exceed it.
const float kWeightThreshold = 0.0001f;

// A small scratch array: on the stack up to a limit, else on the heap.
template<class T>
class ScratchArray
{
public:
    // With 4-byte elements the inline block holds 1984 / 4 = 496 of them, so a count of 497 goes
    // to the heap. Inline elements start uninitialised while heap ones start at zero, so callers
    // must write an element before reading it.
    explicit ScratchArray(size_t count)
    {
        if (count * sizeof(T) <= sizeof(m_Inline))
            m_Data = reinterpret_cast<T*>(m_Inline);
        else
        {
            m_Heap.resize(count);
            m_Data = m_Heap.data();
        }
    }
    T& operator[](size_t i) { return m_Data[i]; }

private:
    // Raw bytes, so no constructor or destructor of T runs here; the uses are int and float.
    // m_Data may point into this block, which is why an instance must stay where it was built and
    // not be copied.
    alignas(T) unsigned char m_Inline[1984];
    std::vector<T> m_Heap;
    T* m_Data;
};

// A range test, so the position, rotation and scale kinds must stay consecutive in their enum,
// with nothing else between them.
bool IsTransformKind(int kind) { return kind >= kBindLocalPosition && kind <= kBindLocalScale; }

// Blend mode 0 is the ordinary weighted blend; mode 1 states are left to ApplyAdditive. The target
// index is also the index into the state's curve map, so the map must have been built for the
// current target list.
bool Contributes(const AnimationState& state, size_t target)
{
    return state.ShouldUse() && state.GetBlendMode() == 0 && state.GetCurveMap() != nullptr &&
           state.GetCurveMap()[target].any != nullptr;
}

// Weights of one target: groups of consecutive contributing states of one layer
// take what the groups above them leave; the result is normalised.
void ComputeLayerWeights(AnimationState* const* states, int count, uint32_t mask, bool useMask, size_t target, float* weights)
{
    ScratchArray<int> groupOf(size_t(count) + 1);
    ScratchArray<float> sums(size_t(count) + 1);
    int groups = 0;
    int previousLayer = 0;
    for (int i = 0; i < count; ++i)
    {
        // With a mask, bit i stands for states[i] and the target index is not used, so count must
        // not exceed the 32 bits of the mask.
        const bool contributing = useMask ? (mask & (1u << i)) != 0 : Contributes(*states[i], target);
        if (!contributing)
        {
            weights[i] = 0.0f;
            groupOf[size_t(i)] = -1;
            continue;
        }
        // The groups == 0 test is needed because previousLayer starts at 0, which can also be the
        // layer of the first contributing state.
        if (groups == 0 || states[i]->GetLayer() != previousLayer)
            sums[size_t(groups++)] = 0.0f;
        previousLayer = states[i]->GetLayer();
        sums[size_t(groups - 1)] += states[i]->GetWeight();
        weights[i] = states[i]->GetWeight();
        groupOf[size_t(i)] = groups - 1;
    }
    float remaining = 1.0f;
    ScratchArray<float> factors(size_t(groups) + 1);
    for (int g = 0; g < groups; ++g)
    {
        const float sum = sums[size_t(g)];
        // A group summing to more than 1 is scaled down to fit what remains. One summing to less
        // keeps its plain weights and passes the rest to the layers below.
        factors[size_t(g)] = remaining / std::max(sum, 1.0f);
        remaining = std::max(remaining - remaining * sum, 0.0f);
    }
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        if (groupOf[size_t(i)] >= 0)
            weights[i] *= factors[size_t(groupOf[size_t(i)])];
        total += weights[i];
    }
    // Lets a lone state of weight 0.25 count fully, as 1. When the total is close to zero all
    // weights become 0 instead of being divided by a tiny number.
    const float scale = total > kWeightThreshold ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
        weights[i] *= scale;
}

void AccumulateRotation(Quaternionf& sum, const Quaternionf& q, float weight)
{
    // q and -q are the same rotation, so a term on the far side of the running sum is added
    // negated; otherwise the two would cancel out. The sum starts at zero, where the dot product
    // is 0 and the first term keeps its sign. The caller normalises the result.
    const float a = Dot(sum, q) < 0.0f ? -weight : weight;
    sum = sum + q * a;
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // Terms that cancel leave almost no length, and dividing by it would give huge or invalid
    // components.
    return length < 0.00001f ? Quaternionf::identity() : q / length;
}

void UpdateScaleKind(const CurveTarget& target)
{
    // Scale is written straight through the target pointer, so the Transform has to be told
    // separately to update its scale type.
    if (target.targetObject != nullptr)
        static_cast<Transform*>(target.targetObject)->UpdateScaleType();
}

// Value writes: an object whose fields changed hears of it once, when the next
// written object differs, and after the last.
class FieldAwakeTracker
{
public:
    // Call after the value has been written. For writes to A, A, B, object A is awoken once when B
    // arrives and B by Finish. An object gets a single call only if its targets are adjacent in
    // the list; if they are split by another object's, it is awoken once per run.
    void Wrote(const CurveTarget& target)
    {
        const int kind = target.GetKind();
        if (kind != kBindFloatField && kind != kBindBoolField)
            return;
        if (m_Last != nullptr && m_Last != target.targetObject)
            m_Last->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Last = target.targetObject;
    }
    void Finish()
    {
        // The last object has no successor to trigger its call, so each blend pass must end with
        // Finish.
        if (m_Last != nullptr)
            m_Last->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Last = nullptr;
    }

private:
    Object* m_Last = nullptr;
};

// The weighted values of the given states into one target; false when nothing contributed.
template<class Accept>
bool BlendTarget(const CurveTarget& target, size_t index, AnimationState* const* states, int count, const float* weights,
                 Accept accept, FieldAwakeTracker& tracker)
{
    // The kind decides which accumulator is used and which pointer of StateCurve is read. That is
    // valid because RebindCurves places a curve only on a target of its own shape.
    const int kind = target.GetKind();
    Vector3f vector(0.0f, 0.0f, 0.0f);
    // Starts at all zeros, not at identity, so that no extra rotation is mixed into the weighted
    // sum.
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 0.0f);
    float value = 0.0f;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        if (!accept(i))
            continue;
        const StateCurve curve = states[i]->GetCurveMap()[index];
        const float time = states[i]->GetWrappedTime();
        any = true;
        if (kind == kBindLocalPosition || kind == kBindLocalScale)
            vector += curve.vector3->Evaluate(time) * weights[i];
        else if (kind == kBindLocalRotation)
            AccumulateRotation(rotation, curve.quaternion->Evaluate(time), weights[i]);
        else
            value += curve.scalar->Evaluate(time) * weights[i];
    }
    // With no accepted state the target keeps its present value instead of being overwritten with
    // zero.
    if (!any)
        return false;
    if (kind == kBindLocalPosition || kind == kBindLocalScale)
    {
        *static_cast<Vector3f*>(target.target) = vector;
        if (kind == kBindLocalScale)
            UpdateScaleKind(target);
    }
    else if (kind == kBindLocalRotation)
        *static_cast<Quaternionf*>(target.target) = NormalizeOrIdentity(rotation);
    else
    {
        WriteLegacyFloat(target, value);
        tracker.Wrote(target);
    }
    return true;
}
}

void Animation::ApplyPose()
{
    // Has to run before the flag tests, because a stale target raises kRebindCurves for the very
    // next step.
    ValidateBoundTargets();
    if ((m_RebuildFlags & kRebindCurves) != 0)
        RebindCurves();
    if ((m_RebuildFlags & kResortStates) != 0)
        SortStates();
    if (m_BoundTargets.empty())
        return;
    // Depends on both rebuild steps being done: the masks it prepares use the new curve maps and
    // the sorted state order. False means there are more usable states than the mask path can
    // hold, and then BlendAll computes weights target by target.
    if (RefreshActiveStates())
    {
        // With no ordinary state active the targets keep their values, but additive states are
        // still applied and the transforms notified.
        if (m_ActiveStateCount != 0)
            BlendActive();
    }
    else
        BlendAll();
    ApplyAdditive();
    NotifyAnimatedTransforms();
}

void Animation::ValidateBoundTargets()
{
    for (const CurveTarget& target : m_BoundTargets)
    {
        if (target.kindWord == 0)
            continue;
        // The stored pointer is compared with what its instance ID resolves to now and is not
        // dereferenced, since the object may be gone. A single mismatch discards the whole list.
        if (FindObjectByInstanceID(target.targetInstanceID) != target.targetObject)
        {
            m_BoundTargets.clear();
            m_RebuildFlags |= kRebindCurves;
            // The list being iterated was just cleared, so the loop must end here.
            return;
        }
    }
}

// Works in two passes over the states. The first collects the keys of all clips in one table,
// which the binder resolves against this object's Transform into m_BoundTargets; the second looks
// each key up again to fill a map per state, from target index to curve.
void Animation::RebindCurves()
{
    CurveKeyTable table;
    table.Prepare();
    auto keyOf = [](const std::string& path, int classID, const char* attribute, const MonoScript* script, uint32_t& hash) {
        CurveKey key;
        key.path = path.c_str();
        key.classID = classID;
        key.attribute = attribute;
        key.script = script;
        // Zero means not computed yet. The hash is stored back into the clip's curve record, so
        // the second pass and later rebinds reuse it. The key itself borrows the path and
        // attribute strings of the record.
        if (hash == 0)
            CurveKey::ComputeHash(key), hash = key.hash;
        key.hash = hash;
        return key;
    };
    for (AnimationState* state : m_States)
    {
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        for (QuaternionCurve& record : clip->GetRotationCurves())
            table.Insert(keyOf(record.path, kClassTransform, "m_LocalRotation", nullptr, record.hash));
        for (Vector3Curve& record : clip->GetPositionCurves())
            table.Insert(keyOf(record.path, kClassTransform, "m_LocalPosition", nullptr, record.hash));
        for (Vector3Curve& record : clip->GetScaleCurves())
            table.Insert(keyOf(record.path, kClassTransform, "m_LocalScale", nullptr, record.hash));
        for (FloatCurve& record : clip->GetFloatCurves())
            table.Insert(keyOf(record.path, record.classID, record.attribute.c_str(), record.script.Resolve(), record.hash));
    }

    GameObject* gameObject = GetGameObjectPtr();
    Transform* root =
        gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kClassTransform)) : nullptr;
    if (root != nullptr)
    {
        GetLegacyCurveBinder().BindCurves(table, *root, m_BoundTargets, m_AnimatedTransforms, m_TransformChangeMask);
        RemoveUnboundCurves(table, m_BoundTargets);
    }
    else
    {
        m_BoundTargets.clear();
        m_AnimatedTransforms.clear();
        m_TransformChangeMask = 0;
    }

    // Read only after RemoveUnboundCurves, which works on the table and the target list together;
    // the maps are sized and indexed by the result.
    const size_t targets = m_BoundTargets.size();
    for (AnimationState* state : m_States)
    {
        // The trailing parentheses zero the array, so each target starts without a curve. Even a
        // state without a clip gets a new map, because its old one was indexed by the previous
        // target list.
        StateCurve* map = new StateCurve[std::max<size_t>(targets, 1)]();
        state->SetOwnedCurveMap(map);
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr || targets == 0)
            continue;
        // Constant curves are never blended. A curve goes only to a target of its own shape.
        auto place = [&](const CurveKey& key, void* curve, bool vector, bool rotation) {
            const int index = table.Find(key);
            if (index < 0 || size_t(index) >= targets)
                return;
            const CurveTarget& target = m_BoundTargets[size_t(index)];
            const int kind = target.GetKind();
            if (kind == kUnbound)
                return;
            // A mismatch would make BlendTarget evaluate the curve through the wrong pointer type.
            // Scalar curves may go to whatever bound kind is not a transform kind.
            const bool shapeMatches =
                rotation ? kind == kBindLocalRotation
                         : (vector ? (kind == kBindLocalPosition || kind == kBindLocalScale) : !IsTransformKind(kind));
            if (!shapeMatches)
                return;
            // Mixing limits a state to chosen transforms. It does not affect scalar targets.
            if (IsTransformKind(kind) && state->HasMixingTransforms() &&
                !state->MixesTransform(*static_cast<Transform*>(target.targetObject)))
                return;
            map[index].any = curve;
        };
        for (QuaternionCurve& record : clip->GetRotationCurves())
            if (record.curve.GetKeyCount() > 1)
                place(keyOf(record.path, kClassTransform, "m_LocalRotation", nullptr, record.hash), &record.curve, false, true);
        for (Vector3Curve& record : clip->GetPositionCurves())
            if (record.curve.GetKeyCount() > 1)
                place(keyOf(record.path, kClassTransform, "m_LocalPosition", nullptr, record.hash), &record.curve, true, false);
        for (Vector3Curve& record : clip->GetScaleCurves())
            if (record.curve.GetKeyCount() > 1)
                place(keyOf(record.path, kClassTransform, "m_LocalScale", nullptr, record.hash), &record.curve, true, false);
        for (FloatCurve& record : clip->GetFloatCurves())
            if (record.curve.GetKeyCount() > 1)
                place(keyOf(record.path, record.classID, record.attribute.c_str(), record.script.Resolve(), record.hash),
                      &record.curve, false, false);
    }
    // Forces RefreshActiveStates to rebuild the masks of the new targets. If no state is active
    // the counts match at 0 and the masks stay unset, but then BlendActive is not called either.
    m_ActiveStateCount = 0;
    m_RebuildFlags &= ~kRebindCurves;
}

// Highest layer first, which ComputeLayerWeights relies on, then names in descending order: within
// one layer "walk" comes before "idle". States equal in both keep their relative order.
void Animation::SortStates()
{
    std::stable_sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName().compare(b->GetName()) > 0;
    });
    m_ActiveStateCount = 0;
    m_RebuildFlags &= ~kResortStates;
}

// Rebuilds the per-target masks only when the list of usable ordinary states differs from the last
// one. Weights and times are not part of the comparison, as the masks record only which states
// have a curve.
bool Animation::RefreshActiveStates()
{
    AnimationState* taken[kMaxActiveStates];
    int count = 0;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        AnimationState* state = m_States[i];
        if (!state->ShouldUse() || state->GetBlendMode() != 0)
            continue;
        // Leaves the stored list and masks untouched, so they still agree with each other if the
        // number of states drops again later.
        if (count == kMaxActiveStates)
            return false;
        taken[count++] = state;
    }
    bool same = count == m_ActiveStateCount;
    for (int i = 0; same && i < count; ++i)
        same = taken[i] == m_ActiveStates[i];
    if (same)
        return true;
    m_ActiveStateCount = count;
    for (int i = 0; i < count; ++i)
        m_ActiveStates[i] = taken[i];
    for (size_t t = 0; t < m_BoundTargets.size(); ++t)
    {
        uint32_t mask = 0;
        // Bit k stands for m_ActiveStates[k]: if states 0 and 2 have a curve for this target, the
        // mask is 1 + 4 = 5.
        for (int k = 0; k < count; ++k)
            if (taken[k]->GetCurveMap() != nullptr && taken[k]->GetCurveMap()[t].any != nullptr)
                mask |= 1u << k;
        m_BoundTargets[t].activeStateMask = mask;
    }
    return true;
}

void Animation::BlendActive()
{
    float weights[kMaxActiveStates] = {};
    uint32_t previousMask = 0;
    FieldAwakeTracker tracker;
    for (size_t t = 0; t < m_BoundTargets.size(); ++t)
    {
        const CurveTarget& target = m_BoundTargets[t];
        const uint32_t mask = target.activeStateMask;
        if (mask == 0 || target.GetKind() == kUnbound)
            continue;
        // Weights depend only on the mask and the states, so neighbouring targets with the same
        // mask share one computation. Starting previousMask at 0 is enough to force the first one,
        // since zero masks were skipped above.
        if (mask != previousMask)
        {
            ComputeLayerWeights(m_ActiveStates, m_ActiveStateCount, mask, true, t, weights);
            previousMask = mask;
        }
        BlendTarget(
            target, t, m_ActiveStates, m_ActiveStateCount, weights, [mask](int i) { return (mask & (1u << i)) != 0; }, tracker);
    }
    tracker.Finish();
}

void Animation::BlendAll()
{
    const size_t count = m_States.size();
    ScratchArray<float> weights(count + 1);
    FieldAwakeTracker tracker;
    for (size_t t = 0; t < m_BoundTargets.size(); ++t)
    {
        const CurveTarget& target = m_BoundTargets[t];
        if (target.GetKind() == kUnbound)
            continue;
        float* w = &weights[0];
        ComputeLayerWeights(m_States.data(), int(count), 0, false, t, w);
        AnimationState* const* states = m_States.data();
        BlendTarget(
            target, t, states, int(count), w,
            [&](int i) {
                // Neither ShouldUse nor the blend mode is tested again: ComputeLayerWeights gave
                // such states weight 0, and the threshold drops them here.
                return states[i]->GetCurveMap() != nullptr && states[i]->GetCurveMap()[t].any != nullptr &&
                       w[i] > kWeightThreshold;
            },
            tracker);
    }
    tracker.Finish();
}

// Adds, for each additive state, the change of its curve since its first key, scaled by the
// state's own weight. Layers and normalisation play no part. It must follow the ordinary blend,
// whose output is the starting value.
void Animation::ApplyAdditive()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_States)
        if (state->GetBlendMode() == 1 && state->ShouldUse() && state->GetCurveMap() != nullptr)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t t = 0; t < m_BoundTargets.size(); ++t)
    {
        const CurveTarget& target = m_BoundTargets[t];
        const int kind = target.GetKind();
        if (!IsTransformKind(kind))
            continue;
        bool any = false;
        if (kind == kBindLocalRotation)
        {
            Quaternionf result = *static_cast<Quaternionf*>(target.target);
            for (AnimationState* state : additive)
            {
                AnimationCurveQuat* curve = state->GetCurveMap()[t].quaternion;
                if (curve == nullptr)
                    continue;
                any = true;
                const float a = state->GetWeight() < 0.0f ? 0.0f : std::min(state->GetWeight(), 1.0f);
                const Quaternionf v = curve->Evaluate(state->GetWrappedTime());
                const Quaternionf r = curve->GetKey(0).value;
                // The rotation leading from the first key to the current value; the conjugate
                // serves as the inverse of a unit quaternion.
                Quaternionf d = Conjugate(r) * v;
                // Picks the form of the same rotation nearer to identity, so that a partial weight
                // turns the short way round.
                if (d.w < 0.0f)
                    d = -d;
                // Interpolates from identity to d and renormalises. With a = 0.5 and d = (0.6, 0,
                // 0, 0.8) this gives (0.3, 0, 0, 0.9), which has length 0.949 and becomes about
                // (0.316, 0, 0, 0.949).
                const Quaternionf scaled = NormalizeOrIdentity(Quaternionf(a * d.x, a * d.y, a * d.z, 1.0f + a * (d.w - 1.0f)));
                result = result * scaled;
            }
            if (any)
                *static_cast<Quaternionf*>(target.target) = NormalizeOrIdentity(result);
            continue;
        }
        Vector3f value = *static_cast<Vector3f*>(target.target);
        for (AnimationState* state : additive)
        {
            AnimationCurveVec3* curve = state->GetCurveMap()[t].vector3;
            if (curve == nullptr)
                continue;
            any = true;
            const float a = state->GetWeight() < 0.0f ? 0.0f : std::min(state->GetWeight(), 1.0f);
            // A component that was 2 at the first key and is 5 now adds (5 - 2) * 0.5 = 1.5 at
            // weight 0.5.
            value += (curve->Evaluate(state->GetWrappedTime()) - curve->GetKey(0).value) * a;
        }
        if (any)
        {
            *static_cast<Vector3f*>(target.target) = value;
            if (kind == kBindLocalScale)
                UpdateScaleKind(target);
        }
    }
}

// Values were written directly into the transforms' fields, so this call, made after both blend
// passes, is what announces the change. It goes to the whole list, whether or not a given
// transform was written this time.
void Animation::NotifyAnimatedTransforms()
{
    const int mask = m_TransformChangeMask | (m_AnimatePhysics != 0 ? 0x10 : 0);
    for (Transform* transform : m_AnimatedTransforms)
        transform->SendTransformChanged(mask);
}
