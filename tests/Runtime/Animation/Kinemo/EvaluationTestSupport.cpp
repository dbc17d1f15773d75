// Clips, value layouts, animation sets and avatars for the evaluation tests.
#include "tests/Runtime/Animation/Kinemo/EvaluationTestSupport.h"

#include <stdexcept>
#include "Runtime/Animation/Kinemo/ValueBlending.h"

namespace kinemo_test
{
std::vector<DescribedCurveKey> Flat(float value) { return {DescribedCurveKey{0.0f, value, 0.0f, 0.0f}}; }

std::vector<DescribedCurveKey> Line(float t0, float v0, float t1, float v1)
{
    // One slope serves both sides of both keys, so the curve stays straight between them: Line(0,
    // 1, 2, 5) gives (5 - 1) / (2 - 0) = 2. The times must differ, as the slope divides by t1 -
    // t0.
    const float slope = (v1 - v0) / (t1 - t0);
    return {DescribedCurveKey{t0, v0, slope, slope}, DescribedCurveKey{t1, v1, slope, slope}};
}

DescribedClipCurve Curve(DescribedClipCurve::Part part, std::vector<DescribedCurveKey> keys, int32_t slot)
{
    DescribedClipCurve curve;
    curve.part = part;
    curve.keys = std::move(keys);
    curve.slot = slot;
    return curve;
}

// The clip comes from the allocator and is handed out as a plain pointer, so it must not be used
// after the allocator's memory is gone.
ClipMuscleConstant* MakeClip(memory::Allocator& allocator, const std::vector<DescribedClipCurve>& curves, float start, float stop,
                             bool loop)
{
    ClipMuscleConstant* muscle = NewInAllocator<ClipMuscleConstant>(allocator, 16);
    muscle->m_StartTime = start;
    muscle->m_StopTime = stop;
    muscle->m_LoopTime = loop;
    muscle->m_KeepOriginalPositionY = false;
    std::string error;
    // Curves the builder rejects end the test here with the builder's own message, rather than
    // later as a half-filled clip.
    if (!BuildClipCurves(*muscle, curves, allocator, error))
        throw std::runtime_error(error);
    return muscle;
}

ValueLayout MakeValueLayout(memory::Allocator& allocator, const std::vector<uint32_t>& types)
{
    ValueLayout layout;
    layout.constant = CreateValueArrayConstant(types.data(), uint32_t(types.size()), allocator);
    // IDs count from 1, so the value at index 0 has ID 1 and no value gets ID 0.
    for (uint32_t i = 0; i < layout.constant->m_ValueArray.size; ++i)
        layout.constant->m_ValueArray[i].m_ID = i + 1;
    layout.defaults = CreateValueArray(layout.constant, allocator);
    return layout;
}

AnimationSet* MakeAnimationSet(memory::Allocator& allocator, const ControllerConstant& controller, const ValueLayout& layout,
                               const std::map<uint32_t, ClipMuscleConstant*>& clips,
                               const std::map<uint32_t, CurveBindings>& bindings)
{
    const std::vector<std::pair<uint32_t, uint32_t>> leaves = ControllerLeaves(controller);
    uint32_t count = 0;
    // Entries are addressed by clip index, so the array needs the highest index plus one, not the
    // number of leaves: indices 0 and 2 need 3 entries. Without leaves the count stays 0.
    for (const auto& leaf : leaves)
        count = std::max(count, leaf.first + 1);
    AnimationSet* set = CreateAnimationSet(controller, count, allocator);
    set->m_OutputValues = CopyValueArrayConstant(layout.constant, layout.constant->m_ValueArray.size, allocator);
    set->m_IntegerStride = 4;
    const ValueArray& values = *layout.defaults;
    // The order here must match that of CurveBindings, because the same kind number indexes both
    // below.
    const uint32_t kindCounts[kClipCurveIndexArrayCount] = {values.m_PositionValues.size, values.m_QuaternionValues.size,
                                                            values.m_ScaleValues.size, values.m_FloatValues.size,
                                                            values.m_IntValues.size};
    for (const auto& leaf : leaves)
    {
        AnimationSetClip& entry = set->m_ClipArray[leaf.first];
        const auto clip = clips.find(leaf.second);
        // A leaf whose clip ID is not in the map is allowed; its entry stays as CreateAnimationSet
        // left it.
        if (clip == clips.end())
            continue;
        entry.m_Clip = clip->second;
        entry.m_ClipID = leaf.second;
        entry.m_BoundCurveCount = GetClipCurveCount(*clip->second);
        const auto bound = bindings.find(leaf.second);
        for (uint32_t kind = 0; kind < kClipCurveIndexArrayCount; ++kind)
        {
            // There is one index per value of the layout, not per curve of the clip. Leaves that
            // share a clip ID share the clip but get index arrays of their own.
            entry.m_CurveIndexArray[kind] = NewArrayInAllocator<int16_t>(allocator, kindCounts[kind], 2);
            for (uint32_t i = 0; i < kindCounts[kind]; ++i)
            {
                const std::vector<int16_t>* given = bound != bindings.end() ? &bound->second[kind] : nullptr;
                // Bindings may be absent or shorter than the layout; the rest counts as unbound.
                // With three positions and {0} given, the array becomes 0, -1, -1.
                entry.m_CurveIndexArray[kind][i] = given != nullptr && i < given->size() ? (*given)[i] : int16_t(-1);
            }
        }
    }
    // This creates every layer's mask and opens it, so a test that restricts a layer must change
    // the mask after this call. LayerMask sizes masks by m_OutputValues, which therefore has to be
    // set first.
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
        SetValueMask(LayerMask(*set, l, allocator), true);
    return set;
}

ValueArrayMask& LayerMask(AnimationSet& set, uint32_t layer, memory::Allocator& allocator)
{
    // The mask is made on the first call for a layer, and later calls return the same one
    // unchanged. For a set from MakeAnimationSet it already exists and is all true.
    if (set.m_LayerMaskArray[layer] == nullptr)
    {
        set.m_LayerMaskArray[layer] = CreateValueArrayMask(set.m_OutputValues, allocator);
        SetValueMask(*set.m_LayerMaskArray[layer], false);
    }
    return *set.m_LayerMaskArray[layer];
}

AvatarConstant* GenericAvatar(ConstantFactory& factory)
{
    // A single node without a parent is the whole skeleton.
    Skeleton* skeleton = factory.MakeSkeleton({-1}, {0});
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, factory.Allocator());
    return CreateAvatarConstant(skeleton, pose, pose, nullptr, nullptr, -1, xform(), factory.Allocator());
}

AvatarConstant* RootMotionAvatar(ConstantFactory& factory)
{
    Skeleton* skeleton = factory.MakeSkeleton({-1, 0}, {0, 1});
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, factory.Allocator());
    Skeleton* chain = factory.MakeSkeleton({-1, 0}, {0, 1});
    AvatarConstant* avatar = CreateAvatarConstant(skeleton, pose, pose, nullptr, chain, 1, xform(), factory.Allocator());
    // The chain is a separate skeleton from the avatar's, so it gets a pose of its own.
    avatar->m_RootMotionSkeletonPose.Set(CreateSkeletonPose(*chain, factory.Allocator()));
    return avatar;
}

AvatarConstant* HumanAvatar(ConstantFactory& factory)
{
    // The human skeleton: the root, the hips under it, then every bone under the hips.
    std::vector<int32_t> parents{-1};
    std::vector<uint32_t> ids{100};
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // Bone 0, the hips, is node 1 and hangs from node 0; every other bone names node 1 as its
        // parent. Parents thus come before their children, as MakeSkeleton expects.
        parents.push_back(bone == 0 ? 0 : 1);
        ids.push_back(101 + bone);
    }
    Skeleton* skeleton = factory.MakeSkeleton(parents, ids);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, factory.Allocator());
    Human* human = CreateHuman(skeleton, pose, 0, 0, factory.Allocator());
    // Node 0 is the root, so each bone's node is one higher than its number: bone 0 is node 1,
    // bone 23 node 24.
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        human->m_HumanBoneIndex[bone] = int32_t(bone + 1);
    human->m_HasLeftHand = human->m_HasRightHand = true;
    HumanAdjustMass(*human);
    return CreateAvatarConstant(skeleton, pose, pose, human, nullptr, -1, xform(), factory.Allocator());
}
}
