// The human pose blends, part by part under the body mask.
#include "Runtime/Animation/Kinemo/HumanPoseBlending.h"

namespace kinemo
{
namespace
{
// Combines human poses in two stages: a weighted sum of several poses into one, then the stacking
// of layer poses onto an output pose. BlendLayerHumanPose picks the operation: layer 0 is a masked
// copy that starts both result poses, so it must run before later layers, which blend into what
// those poses already hold. The override and additive blends share one walk over the masked parts
// and differ in the two functions they hand it.
const uint32_t kRootBit = 0;
const uint32_t kMuscleBit = 1;
const uint32_t kGoalBit = 53;
const uint32_t kLeftHandBit = 57;
const uint32_t kRightHandBit = 58;

// Bits 0 to 31 lie in word0 and the rest in word1: the left hand, bit 57, is bit 25 of word1.
bool MaskBit(const HumanPoseMask& mask, uint32_t bit) { return (((bit < 32 ? mask.word0 : mask.word1) >> (bit % 32)) & 1u) != 0; }

// The 59 parts fill word0 and the low 27 bits of word1; the five bits above those are ignored.
bool IsFullMask(const HumanPoseMask& mask) { return mask.word0 == 0xFFFFFFFFu && (mask.word1 & 0x07FFFFFFu) == 0x07FFFFFFu; }

// Calls xf on each masked transform and mf on each masked muscle value.
template<class XF, class MF>
void ForEachMaskedPart(HumanPose& d, const HumanPose& s, const HumanPoseMask& mask, XF xf, MF mf)
{
    if (MaskBit(mask, kRootBit))
        xf(d.m_RootX, s.m_RootX);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        if (MaskBit(mask, kGoalBit + g))
            xf(d.m_GoalArray[g].m_X, s.m_GoalArray[g].m_X);
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        if (MaskBit(mask, kMuscleBit + i))
            mf(d.m_DoFArray[i], s.m_DoFArray[i]);
    if (MaskBit(mask, kLeftHandBit))
        for (uint32_t i = 0; i < kHandDoFCount; ++i)
            mf(d.m_LeftHandPose.m_DoFArray[i], s.m_LeftHandPose.m_DoFArray[i]);
    if (MaskBit(mask, kRightHandBit))
        for (uint32_t i = 0; i < kHandDoFCount; ++i)
            mf(d.m_RightHandPose.m_DoFArray[i], s.m_RightHandPose.m_DoFArray[i]);
}
}

// The destination is cleared before any input is read, so it must not be one of the poses. With n
// at 0 the rotations end as the identity and everything else summed here stays zero.
void BlendHumanPoses(HumanPose& destination, const HumanPose* const* poses, const float* weights, uint32_t n)
{
    xform* transforms[1 + kHumanGoalCount] = {&destination.m_RootX};
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        transforms[1 + g] = &destination.m_GoalArray[g].m_X;
    for (xform* x : transforms)
        x->t = x->q = x->s = Zero4();
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = 0.0f;
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
        destination.m_LeftHandPose.m_DoFArray[i] = destination.m_RightHandPose.m_DoFArray[i] = 0.0f;
    HumanPoseMask full;
    SetFullBodyMask(full);
    float sum = 0.0f;
    for (uint32_t k = 0; k < n; ++k)
    {
        const float w = weights[k];
        sum += w;
        ForEachMaskedPart(
            destination, *poses[k], full,
            [w](xform& d, const xform& s) {
                d.t = MulAdd4(d.t, Splat4(w), s.t);
                d.s = MulAdd4(d.s, Splat4(w), s.s);
                // q and -q are the same rotation, so an input on the far side of the running sum
                // is added with its sign turned; otherwise the two would cancel out.
                d.q = MulAdd4(d.q, Splat4(Dot(d.q, s.q) < 0.0f ? -w : w), s.q);
            },
            [w](float& d, const float& s) { d += w * s; });
    }
    float rest = 1.0f - sum;
    // Weight short of 1 goes to the identity rotation: weights 0.25 and 0.5 leave 0.25 to add to
    // w. A sum above 1 adds nothing.
    rest = rest < 0.0f ? 0.0f : (rest > 1.0f ? 1.0f : rest);
    for (xform* x : transforms)
        x->q = QuatNormalize(x->q + float4{0.0f, 0.0f, 0.0f, rest});
}

// Parts outside the mask are reset to a default transform or a zero muscle, not left as they were.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (IsFullMask(mask))
    {
        CopyHumanPose(destination, source, false);
        return;
    }
    destination.m_RootX = MaskBit(mask, kRootBit) ? source.m_RootX : xform();
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        destination.m_GoalArray[g].m_X = MaskBit(mask, kGoalBit + g) ? source.m_GoalArray[g].m_X : xform();
    for (uint32_t i = 0; i < kBodyDoFCount; ++i)
        destination.m_DoFArray[i] = MaskBit(mask, kMuscleBit + i) ? source.m_DoFArray[i] : 0.0f;
    const bool left = MaskBit(mask, kLeftHandBit);
    const bool right = MaskBit(mask, kRightHandBit);
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
    {
        destination.m_LeftHandPose.m_DoFArray[i] = left ? source.m_LeftHandPose.m_DoFArray[i] : 0.0f;
        destination.m_RightHandPose.m_DoFArray[i] = right ? source.m_RightHandPose.m_DoFArray[i] : 0.0f;
    }
}

void OverrideHumanPoseLayer(HumanPose& destination, const HumanPose& layerPose, float weight, const HumanPoseMask& mask)
{
    // From weight 1 up the values are assigned, so a larger weight does not extrapolate past the
    // layer.
    if (weight >= 1.0f)
    {
        ForEachMaskedPart(
            destination, layerPose, mask, [](xform& d, const xform& s) { d = s; }, [](float& d, const float& s) { d = s; });
        return;
    }
    const float4 t = Splat4(weight);
    ForEachMaskedPart(
        destination, layerPose, mask, [&t](xform& d, const xform& s) { d = BlendXform(d, s, t); },
        [weight](float& d, const float& s) { d = (1.0f - weight) * d + weight * s; });
}

void AddHumanPoseLayer(HumanPose& destination, const HumanPose& layerPose, float weight, const HumanPoseMask& mask)
{
    const float4 w = Splat4(weight);
    // The weighted layer transform stands on the right of the product, so it acts inside the frame
    // already there. Muscles add up: 0.2 with a layer value of 0.4 at weight 0.5 gives 0.4.
    ForEachMaskedPart(
        destination, layerPose, mask, [&w](xform& d, const xform& s) { d = XformMul(d, WeightXform(s, w)); },
        [weight](float& d, const float& s) { d = d + s * weight; });
}

void BlendLayerHumanPose(const Human& human, const HumanPose& layerPose, const HumanPoseMask& mask, uint32_t layerIndex,
                         float weight, bool additive, HumanPose& humanPose, HumanPose& rootLayerHumanPose)
{
    if (layerIndex == 0)
    {
        CopyHumanPoseMasked(rootLayerHumanPose, layerPose, mask);
        CopyHumanPoseMasked(humanPose, layerPose, mask);
        return;
    }
    // The negated test also skips a NaN weight. Layer 0 has returned by now, whatever its weight.
    if (!(weight > 0.0f))
        return;
    HumanPoseMask layerMask = mask;
    // The bit is cleared in a copy of the mask, so a rig without this hand keeps the hand values
    // both poses already hold.
    if (!human.m_HasLeftHand)
        layerMask.word1 &= ~(1u << (kLeftHandBit - 32));
    if (!human.m_HasRightHand)
        layerMask.word1 &= ~(1u << (kRightHandBit - 32));
    auto blend = additive ? AddHumanPoseLayer : OverrideHumanPoseLayer;
    blend(humanPose, layerPose, weight, layerMask);
    if (MaskBit(layerMask, kRootBit))
        blend(rootLayerHumanPose, layerPose, weight, layerMask);
}
}
