// The synthetic humanoid built without a test fixture.
#include "tests/Runtime/Animation/Avatar/HumanoidBuild.h"

#include "Runtime/Scene/AddComponent.h"

namespace
{
// Adds the new object's ID to made before it is posed. The position is set after the parent link,
// so it is the global position under the final parent, whatever linking does to the pose.
Transform& MakeChild(Transform& parent, const char* name, const Vector3f& globalPosition, std::vector<InstanceID>& made)
{
    GameObject* gameObject = CreateGameObject(name, {"Transform"});
    made.push_back(gameObject->GetInstanceID());
    Transform& transform = HumanoidTransformOf(*gameObject);
    transform.SetParent(&parent);
    transform.SetPosition(globalPosition);
    return transform;
}
}

const std::vector<std::string>& HumanoidBoneNames()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The order is that of kHumanoidBones.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const HumanoidBone& bone : kHumanoidBones)
            all.push_back(bone.name);
        return all;
    }();
    return names;
}

Transform& HumanoidTransformOf(GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.QueryComponentImplementation(kClassTransform));
}

GameObject& MakeHumanoidHierarchy(const BodyShape& shape, const char* rootName, std::vector<InstanceID>& made)
{
    GameObject& body = *CreateGameObject(rootName, {"Transform"});
    made.push_back(body.GetInstanceID());
    // Filled in table order, which works only because each parent stands before its children in
    // kHumanoidBones: LeftHand is entry 7 and reads entry 6, LeftLowerArm, from both bones and
    // placed. A child listed ahead of its parent would dereference null here.
    std::vector<Transform*> bones(kHumanoidBoneCount, nullptr);
    float placed[kHumanoidBoneCount][3];
    for (int bone = 0; bone < kHumanoidBoneCount; ++bone)
    {
        // With legs = 2 the hips land at y = 1.0 * 2 = 2, and LeftUpperLeg at 2 + (0.95 - 1.0) * 2
        // = 1.9.
        HumanoidBonePosition(shape, placed, bone, placed[bone]);
        const int parent = HumanoidParentIndex(bone);
        Transform& parentTransform = parent < 0 ? HumanoidTransformOf(body) : *bones[size_t(parent)];
        bones[size_t(bone)] = &MakeChild(parentTransform, kHumanoidBones[bone].name,
                                         Vector3f(placed[bone][0], placed[bone][1], placed[bone][2]), made);
    }
    return body;
}

HumanDescription DescribeHumanoid(GameObject& body)
{
    HumanDescription description;
    // Both names are the same because MakeHumanoidHierarchy names each game object after its human
    // bone.
    for (const std::string& name : HumanoidBoneNames())
    {
        HumanBone bone;
        bone.boneName = name;
        bone.humanName = name;
        description.human.push_back(bone);
    }
    NamedTransforms all;
    AvatarBuilder::CollectTransforms(HumanoidTransformOf(body), all, {});
    for (const NamedTransform& entry : all)
    {
        SkeletonBone bone;
        bone.name = entry.name;
        // Poses are read at the time of the call, so the body must still stand in its T-pose.
        bone.position = entry.transform->GetLocalPosition();
        bone.rotation = entry.transform->GetLocalRotation();
        bone.scale = entry.transform->GetLocalScale();
        description.skeleton.push_back(bone);
    }
    return description;
}

std::string BuildHumanoidInto(Avatar& avatar, GameObject& body)
{
    std::string message;
    AvatarBuildOptions options;
    options.avatarType = 3;
    options.restrictToSkeleton = true;
    // The description comes from the same body that is passed in, so its names match the
    // hierarchy. The message is the only result handed back besides the avatar itself.
    AvatarBuilder::BuildAvatar(message, avatar, body, DescribeHumanoid(body), options);
    return message;
}
