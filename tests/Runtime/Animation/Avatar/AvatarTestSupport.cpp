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
// Names "animation" as a dependency, since the probe's callback is registered for a message about
// avatars. The suite set-up hands the engine a pointer to this description, so it has static
// storage.
const ModuleDescription kProbeModule = {
    .name = "avatar-probes",
    .dependencies = kProbeDependencies,
    .classes = kProbeClasses,
};
}

// Passes on the base class's fields alone; the user node, the count and the callback are not part
// of the stored form.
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
            // Counted before the callback runs, so that onHeard sees its own message included.
            ++probe.heard;
            // Calling an empty std::function throws, and probes without a callback are allowed.
            if (probe.onHeard)
                probe.onHeard();
        },
        0);
}

IMPLEMENT_OBJECT_SERIALIZE(AvatarUserProbe)
IMPLEMENT_ENGINE_CLASS(AvatarUserProbe)

void AvatarTest::SetUpTestSuite()
{
    EngineOptions options;
    options.standInModules.push_back(&kProbeModule);
    ASSERT_TRUE(InitializeEngineOnce(options));
}

void AvatarTest::TearDown()
{
    // Goes backwards, so later objects go before the ones they were built on. The list holds
    // instance IDs and not pointers, so an object that has already gone, say with its parent, is
    // looked up as null and skipped.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
    {
        Object* object = FindObjectByInstanceID(*it);
        if (object == nullptr)
            continue;
        // Game objects take the high-level route through the destroy rules; avatars and probes
        // stand alone and are destroyed directly.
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
    // Links the probe's own node into the avatar's user list, which is how the avatar's message
    // reaches it.
    avatar.GetUsers().PushBack(probe.node);
    return probe;
}

GameObject& AvatarTest::MakeGameObject(const char* name)
{
    GameObject* gameObject = CreateGameObject(name, {"Transform"});
    m_Made.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

Transform& AvatarTest::TransformOf(GameObject& gameObject) { return HumanoidTransformOf(gameObject); }

Transform& AvatarTest::MakeChild(Transform& parent, const char* name, const Vector3f& globalPosition)
{
    Transform& transform = TransformOf(MakeGameObject(name));
    transform.SetParent(&parent);
    // Set after parenting, so the given value is the final global position whatever SetParent does
    // to the pose.
    transform.SetPosition(globalPosition);
    return transform;
}

GameObject& AvatarTest::MakeHumanoid(const BodyShape& shape, const char* rootName)
{
    // Passing m_Made lets the shared builder record what it creates, so that TearDown can find it.
    return MakeHumanoidHierarchy(shape, rootName, m_Made);
}

HumanDescription AvatarTest::HumanoidDescription(GameObject& body) { return DescribeHumanoid(body); }

Avatar& AvatarTest::BuildHumanoidAvatar(GameObject& body)
{
    Avatar& avatar = MakeAvatar(body.GetName());
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a reference cannot do. After a failed build the test goes on with the avatar as it was left,
    // so callers check it themselves.
    EXPECT_EQ(BuildHumanoidInto(avatar, body), "");
    return avatar;
}
