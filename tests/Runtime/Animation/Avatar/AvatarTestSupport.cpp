// The avatar tests' fixture.
#include "tests/Runtime/Animation/Avatar/AvatarTestSupport.h"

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
        for (const HumanoidBone& bone : kHumanoidBones)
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
    std::vector<Transform*> made(kHumanoidBoneCount, nullptr);
    float placed[kHumanoidBoneCount][3];
    for (int bone = 0; bone < kHumanoidBoneCount; ++bone)
    {
        HumanoidBonePosition(shape, placed, bone, placed[bone]);
        const int parent = HumanoidParentIndex(bone);
        Transform& parentTransform = parent < 0 ? TransformOf(body) : *made[size_t(parent)];
        made[size_t(bone)] =
            &MakeChild(parentTransform, kHumanoidBones[bone].name, Vector3f(placed[bone][0], placed[bone][1], placed[bone][2]));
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
