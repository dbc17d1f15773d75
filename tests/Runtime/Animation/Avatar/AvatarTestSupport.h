// The avatar tests' fixture: the engine with the animation module, a user
// object that counts "OnDidModifyAvatar" (and may unlink users as it hears
// it), and synthetic humanoids: game-object hierarchies of 20 bones in T-pose
// at chosen proportions with the human description that maps them.
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Scene/Transform.h"
#include "tests/Runtime/Animation/Avatar/HumanoidBuild.h"

#define NORVA_AVATAR_PROBE_CLASSES(X) X(AvatarUserProbe, 176, NamedObject, NoFlags)
NORVA_DEFINE_CLASS_TABLE(AvatarProbeClassID, NORVA_AVATAR_PROBE_CLASSES)

// A user of an avatar, as an animator is: a node in the avatar's user list.
class AvatarUserProbe : public NamedObject
{
    DECLARE_ENGINE_CLASS(AvatarUserProbe, NamedObject)

public:
    AvatarUserProbe(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
        , node(this)
    {
    }
    DECLARE_OBJECT_SERIALIZE()
    static void InitializeClass();

    ObjectUserNode node;
    int heard = 0;
    // Run inside the message, after counting.
    std::function<void()> onHeard;
};

class AvatarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void TearDown() override;

    Avatar& MakeAvatar(const char* name = "avatar");
    AvatarUserProbe& MakeUser(Avatar& avatar);
    GameObject& MakeGameObject(const char* name);
    Transform& MakeChild(Transform& parent, const char* name, const Vector3f& globalPosition);
    static Transform& TransformOf(GameObject& gameObject);

    // Under a top-level "Body": Hips at (0, 1, 0) and 19 more bones in T-pose
    // (no Neck); each bone a game object named as its human bone. Returns Body.
    GameObject& MakeHumanoid(const BodyShape& shape = BodyShape(), const char* rootName = "Body");
    // Every bone of the humanoid mapped to its own transform; the skeleton list
    // holds every transform's name and local pose.
    static HumanDescription HumanoidDescription(GameObject& body);
    // The humanoid built into a new avatar; an empty message expected.
    Avatar& BuildHumanoidAvatar(GameObject& body);

    std::vector<InstanceID> m_Made;
};
