// The avatar tests' fixture.
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"

#include <map>
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "tests/Support/EngineOnce.h"

namespace
{
const ModuleClassEntry kProbeClasses[] = {
    EngineClassRow<AvatarUserProbe>({.initialize = &AvatarUserProbe::InitializeClass}),
};
const char* const kProbeDependencies[] = {"animation"};
const ModuleDescription kProbeModule = {
    .name = "avatar-probes",
    .dependencies = kProbeDependencies,
    .classes = kProbeClasses,
};

struct BoneSpec
{
    const char* name;
    const char* parent;
    float x, y, z;
};

// The reference body in T-pose, global positions; the left side at -x.
const BoneSpec kBones[] = {
    {"Hips", nullptr, 0.0f, 1.0f, 0.0f},
    {"Spine", "Hips", 0.0f, 1.1f, 0.0f},
    {"Chest", "Spine", 0.0f, 1.35f, 0.0f},
    {"Head", "Chest", 0.0f, 1.6f, 0.0f},
    {"LeftShoulder", "Chest", -0.05f, 1.5f, 0.0f},
    {"LeftUpperArm", "LeftShoulder", -0.18f, 1.5f, 0.0f},
    {"LeftLowerArm", "LeftUpperArm", -0.45f, 1.5f, 0.0f},
    {"LeftHand", "LeftLowerArm", -0.7f, 1.5f, 0.0f},
    {"RightShoulder", "Chest", 0.05f, 1.5f, 0.0f},
    {"RightUpperArm", "RightShoulder", 0.18f, 1.5f, 0.0f},
    {"RightLowerArm", "RightUpperArm", 0.45f, 1.5f, 0.0f},
    {"RightHand", "RightLowerArm", 0.7f, 1.5f, 0.0f},
    {"LeftUpperLeg", "Hips", -0.1f, 0.95f, 0.0f},
    {"LeftLowerLeg", "LeftUpperLeg", -0.1f, 0.5f, 0.01f},
    {"LeftFoot", "LeftLowerLeg", -0.1f, 0.08f, 0.0f},
    {"LeftToes", "LeftFoot", -0.1f, 0.02f, 0.12f},
    {"RightUpperLeg", "Hips", 0.1f, 0.95f, 0.0f},
    {"RightLowerLeg", "RightUpperLeg", 0.1f, 0.5f, 0.01f},
    {"RightFoot", "RightLowerLeg", 0.1f, 0.08f, 0.0f},
    {"RightToes", "RightFoot", 0.1f, 0.02f, 0.12f},
};

bool IsArm(const std::string& name) { return name.find("Arm") != std::string::npos || name.find("Hand") != std::string::npos; }
bool IsLeg(const std::string& name)
{
    return name.find("Leg") != std::string::npos || name.find("Foot") != std::string::npos ||
           name.find("Toes") != std::string::npos;
}
}

template<class TransferFunction>
void AvatarUserProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void AvatarUserProbe::InitializeClass()
{
    RegisterMessageCallback(
        kClassAvatarUserProbe, kOnDidModifyAvatar,
        [](void* receiver, int, MessageArgs&) {
            AvatarUserProbe& probe = *static_cast<AvatarUserProbe*>(receiver);
            ++probe.heard;
            if (probe.onHeard)
                probe.onHeard();
        },
        0);
}

IMPLEMENT_OBJECT_SERIALIZE(AvatarUserProbe)
IMPLEMENT_ENGINE_CLASS(AvatarUserProbe)

const std::vector<std::string>& HumanoidBoneNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const BoneSpec& bone : kBones)
            all.push_back(bone.name);
        return all;
    }();
    return names;
}

void AvatarTest::SetUpTestSuite()
{
    EngineOptions options;
    options.standInModules.push_back(&kProbeModule);
    ASSERT_TRUE(InitializeEngineOnce(options));
}

void AvatarTest::TearDown()
{
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
    {
        Object* object = FindObjectByInstanceID(*it);
        if (object == nullptr)
            continue;
        if (object->GetClassID() == kClassGameObject)
            DestroyObjectHighLevel(object, true);
        else
            DestroyObject(object);
    }
    m_Made.clear();
}

Avatar& AvatarTest::MakeAvatar(const char* name)
{
    Avatar& avatar = *static_cast<Avatar*>(ProduceObject(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar.SetName(name);
    avatar.AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Made.push_back(avatar.GetInstanceID());
    return avatar;
}

AvatarUserProbe& AvatarTest::MakeUser(Avatar& avatar)
{
    AvatarUserProbe& probe =
        *static_cast<AvatarUserProbe*>(ProduceObject(kClassAvatarUserProbe, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(probe.GetInstanceID());
    avatar.GetUsers().PushBack(probe.node);
    return probe;
}

GameObject& AvatarTest::MakeGameObject(const char* name)
{
    GameObject* gameObject = CreateGameObject(name, {"Transform"});
    m_Made.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

Transform& AvatarTest::TransformOf(GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.QueryComponentImplementation(kClassTransform));
}

Transform& AvatarTest::MakeChild(Transform& parent, const char* name, const Vector3f& globalPosition)
{
    Transform& transform = TransformOf(MakeGameObject(name));
    transform.SetParent(&parent);
    transform.SetPosition(globalPosition);
    return transform;
}

GameObject& AvatarTest::MakeHumanoid(const BodyShape& shape, const char* rootName)
{
    GameObject& body = MakeGameObject(rootName);
    std::map<std::string, Transform*> made;
    // Proportions scale each bone's offset from its parent.
    std::map<std::string, Vector3f> placed;
    for (const BoneSpec& bone : kBones)
    {
        const Vector3f reference(bone.x, bone.y, bone.z);
        Vector3f position;
        if (bone.parent == nullptr)
            position = Vector3f(reference.x, reference.y * shape.legs, reference.z);
        else
        {
            const BoneSpec* parent = nullptr;
            for (const BoneSpec& other : kBones)
                if (std::string(other.name) == bone.parent)
                    parent = &other;
            Vector3f offset = reference - Vector3f(parent->x, parent->y, parent->z);
            const std::string name = bone.name;
            const float factor = IsArm(name) ? shape.arms : (IsLeg(name) ? shape.legs : shape.torso);
            offset = offset * factor;
            if (name.find("Shoulder") != std::string::npos || name == "LeftUpperLeg" || name == "RightUpperLeg")
                offset.x *= shape.width;
            position = placed[bone.parent] + offset;
        }
        placed[bone.name] = position;
        Transform& parent = bone.parent == nullptr ? TransformOf(body) : *made[bone.parent];
        made[bone.name] = &MakeChild(parent, bone.name, position);
    }
    return body;
}

HumanDescription AvatarTest::HumanoidDescription(GameObject& body)
{
    HumanDescription description;
    for (const std::string& name : HumanoidBoneNames())
    {
        HumanBone bone;
        bone.boneName = name;
        bone.humanName = name;
        description.human.push_back(bone);
    }
    NamedTransforms all;
    AvatarBuilder::CollectTransforms(TransformOf(body), all, {});
    for (const NamedTransform& entry : all)
    {
        SkeletonBone bone;
        bone.name = entry.name;
        bone.position = entry.transform->GetLocalPosition();
        bone.rotation = entry.transform->GetLocalRotation();
        bone.scale = entry.transform->GetLocalScale();
        description.skeleton.push_back(bone);
    }
    return description;
}

Avatar& AvatarTest::BuildHumanoidAvatar(GameObject& body)
{
    Avatar& avatar = MakeAvatar(body.GetName());
    std::string message;
    AvatarBuildOptions options;
    options.avatarType = 3;
    options.restrictToSkeleton = true;
    AvatarBuilder::BuildAvatar(message, avatar, body, HumanoidDescription(body), options);
    EXPECT_EQ(message, "");
    return avatar;
}
