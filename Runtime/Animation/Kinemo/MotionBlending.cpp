// The motion output copy and blends, group by group.
#include "Runtime/Animation/Kinemo/MotionBlending.h"

namespace kinemo
{
namespace
{
// Picks the groups of transforms in a motion output that take part, then copies, blends or layers
// just those. The copy and the blends build a MotionGroups from the two flags and the mask and
// hand ForEach a function to run on each pair of transforms; the gravity weight is handled apart
// and follows the delta group. BlendLayerMotion takes one layer per call, and layer 0 has to come
// first because later layers build on what is already in out.
bool MaskBit(const HumanPoseMask& mask, uint32_t bit) { return (((bit < 32 ? mask.word0 : mask.word1) >> (bit % 32)) & 1u) != 0; }

// The groups taking part, with the transforms of each.
struct MotionGroups
{
    bool delta, generic, feet, target;

    MotionGroups(bool rootMotion, bool human, const HumanPoseMask& mask)
        : delta(rootMotion || (human && MaskBit(mask, 0)))
        , generic(rootMotion)
        , feet(human && HasBothLegs(mask))
        , target(human && MaskBit(mask, 0))
    {
    }

    // Calls f on each taking-part transform of both records.
    template<class A, class B, class F>
    void ForEach(A& a, B& b, F f) const
    {
        if (delta)
            f(a.m_DX, b.m_DX);
        if (generic)
        {
            f(a.m_MotionX, b.m_MotionX);
            f(a.m_MotionStartX, b.m_MotionStartX);
            f(a.m_MotionStopX, b.m_MotionStopX);
        }
        if (feet)
        {
            f(a.m_PrevRootX, b.m_PrevRootX);
            f(a.m_PrevLeftFootX, b.m_PrevLeftFootX);
            f(a.m_PrevRightFootX, b.m_PrevRightFootX);
        }
        if (target)
            f(a.m_TargetX, b.m_TargetX);
    }
};
}

bool HasBothLegs(const HumanPoseMask& mask)
{
    // The legs hold eight bits each, 19 to 26 and 27 to 34, so the second run crosses into word1
    // at bit 32. One cleared bit is enough to leave the feet out.
    for (uint32_t i = 0; i < 8; ++i)
        if (!MaskBit(mask, 19 + i) || !MaskBit(mask, 27 + i))
            return false;
    return true;
}

void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool rootMotion, bool human,
                      const HumanPoseMask& mask)
{
    const MotionGroups groups(rootMotion, human, mask);
    groups.ForEach(destination, source, [](xform& d, const xform& s) { d = s; });
    if (groups.delta)
        destination.m_GravityWeight = source.m_GravityWeight;
}

void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* motions, const float* weights, uint32_t n,
                        bool rootMotion, bool human, const HumanPoseMask& mask)
{
    const MotionGroups groups(rootMotion, human, mask);
    // The reset comes before any motion is read, so the destination must not be one of the
    // motions.
    for (xform* x :
         {&destination.m_DX, &destination.m_MotionX, &destination.m_MotionStartX, &destination.m_MotionStopX,
          &destination.m_PrevRootX, &destination.m_PrevLeftFootX, &destination.m_PrevRightFootX, &destination.m_TargetX})
    {
        x->t = Zero4();
        x->q = Zero4(); // an accumulator until the end
        x->s = Splat4(1.0f);
    }
    destination.m_GravityWeight = 0.0f;
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float w = weights[i];
        sum += w;
        groups.ForEach(destination, *motions[i], [w](xform& d, const xform& s) {
            d.t = MulAdd4(d.t, Splat4(w), s.t);
            // q and -q are the same rotation, so a source pointing away from the sum is added with
            // its sign flipped instead of cancelling it. The first motion meets a zero sum, where
            // the dot is 0, and goes in unflipped.
            d.q = MulAdd4(d.q, Splat4(Dot(d.q, s.q) < 0.0f ? -w : w), s.q);
        });
        if (groups.delta)
            destination.m_GravityWeight += w * motions[i]->m_GravityWeight;
    }
    // Weight short of 1 goes to the identity rotation: weights 0.5 and 0.25 leave 0.25 to add to
    // q.w. With no motions rest is 1 and the rotations of the groups taking part become identity.
    float rest = 1.0f - sum;
    rest = rest < 0.0f ? 0.0f : (rest > 1.0f ? 1.0f : rest);
    groups.ForEach(destination, destination, [rest](xform& d, const xform&) {
        d.q = QuatNormalize(d.q + float4{0, 0, 0, rest});
    });
    // Gravity is a true average, here divided by 0.75 for weights 0.5 and 0.25, while translations
    // keep their plain weighted sum. The test on sum avoids a division by zero.
    if (groups.delta && sum > 0.0f)
        destination.m_GravityWeight = destination.m_GravityWeight / sum;
}

void OverrideMotionLayer(MotionOutput& out, const MotionOutput& layer, float weight, bool rootMotion, bool human,
                         const HumanPoseMask& mask)
{
    if (weight >= 1.0f)
    {
        CopyMotionOutput(out, layer, rootMotion, human, mask);
        return;
    }
    const MotionGroups groups(rootMotion, human, mask);
    const float4 t = Splat4(weight);
    groups.ForEach(out, layer, [&t](xform& d, const xform& s) { d = BlendXform(d, s, t); });
    if (groups.delta)
        out.m_GravityWeight = out.m_GravityWeight + (layer.m_GravityWeight - out.m_GravityWeight) * weight;
}

void AddMotionLayer(MotionOutput& out, const MotionOutput& layer, float weight, bool rootMotion, bool human,
                    const HumanPoseMask& mask)
{
    const MotionGroups groups(rootMotion, human, mask);
    const float4 w = Splat4(weight);
    // The weighted layer transform is multiplied on the right, so it acts within the frame
    // accumulated so far.
    groups.ForEach(out, layer, [&w](xform& d, const xform& s) { d = XformMul(d, WeightXform(s, w)); });
    if (groups.delta)
        out.m_GravityWeight = out.m_GravityWeight + layer.m_GravityWeight * weight;
}

void BlendLayerMotion(const MotionOutput& layer, uint32_t layerIndex, float weight, bool additive, MotionOutput& out,
                      bool rootMotion, bool human, const HumanPoseMask& mask)
{
    if (layerIndex == 0)
    {
        // The base layer replaces the whole record, whatever its weight, mask or additive flag.
        out = layer;
        return;
    }
    // Written as a negation so that a NaN weight is turned away as well.
    if (!(weight > 0.0f))
        return;
    if (additive)
        AddMotionLayer(out, layer, weight, rootMotion, human, mask);
    else
        OverrideMotionLayer(out, layer, weight, rootMotion, human, mask);
}
}
