// Component requirements, conflicts, duplicates and the creation of game objects
// with named components.
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/ComponentRequirements.h"
#include "tests/Runtime/Scene/ObjectRules/ObjectRulesTestEnvironment.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// Checks the rules that decide whether a component may join a game object and what has to be added
// with it. The tests start at the class tables of requirements, conflicts and permitted
// duplicates, go on to AddComponent and the planning step CollectComponentsToAdd, and end with
// adding by name and creating whole game objects. Make supplies a game object that already has a
// Transform, and ComponentNames lists its components in order, so one comparison covers both the
// set and the order. Refusals are checked through the error text and through the unchanged
// component list.
class ComponentRulesTest : public ObjectRulesTest
{
};

TEST_F(ComponentRulesTest, TablesApplyRowsToDerivedClasses)
{
    // The order counts as well: companions are added in the order of this list, so Transform has
    // to come before Rigidbody2D.
    EXPECT_THAT(GetRequiredClasses(kClassHingeJoint2D), ElementsAre(kClassTransform, kClassRigidbody2D));
    EXPECT_THAT(GetConflictingClasses(kClassHingeJoint2D),
                ElementsAre(kClassRigidbody, kClassCollider, kClassJoint, kClassConstantForce));
    // The counterpart of the 2D joint above: a 3D collider excludes the 2D families, each named by
    // its base class.
    EXPECT_THAT(GetConflictingClasses(kClassBoxCollider), ElementsAre(kClassRigidbody2D, kClassCollider2D, kClassJoint2D));
    EXPECT_THAT(GetRequiredClasses(kClassTextMesh), ElementsAre(kClassTransform, kClassMeshRenderer));
    EXPECT_THAT(GetRequiredClasses(kClassMeshRenderer), ElementsAre(kClassTransform));
    // Membership in the multiple-instance set is exact, not by derivation.
    EXPECT_TRUE(AllowsMultipleInstances(kClassBoxCollider));
    EXPECT_TRUE(AllowsMultipleInstances(kClassMonoBehaviour));
    EXPECT_FALSE(AllowsMultipleInstances(kClassCollider));
    EXPECT_FALSE(AllowsMultipleInstances(kClassRigidbody));
    // A game object is not a component, so not even Transform is required.
    EXPECT_TRUE(GetRequiredClasses(kClassGameObject).empty());
}

TEST_F(ComponentRulesTest, RequiredEntryBuildsTheTablesOnFirstUse)
{
    // Dropped tables come back, built, on the next read.
    DestroyComponentRequirementTables();
    EXPECT_THAT(GetRequiredComponentsEntry(kClassMeshRenderer), ElementsAre(kClassTransform));
    // An empty list is also a valid answer for a known class, so callers cannot take it as a sign
    // of a bad ID.
    EXPECT_THAT(GetRequiredComponentsEntry(kClassLODGroup), ElementsAre());
    // A negative ID, the first one past the table and a very large one must all give an empty
    // entry instead of reading outside the table.
    for (int classID : {-1, static_cast<int>(kLargestClassIDPlusOne), 1 << 30})
        EXPECT_TRUE(GetRequiredComponentsEntry(classID).empty()) << classID;
}

TEST_F(ComponentRulesTest, RequiredCompanionsAreAddedFirst)
{
    struct Case
    {
        // -1 means that the game object starts with nothing but its Transform.
        int existing;
        int added;
        std::vector<std::string> components;
    } cases[] = {
        {-1, kClassTextMesh, {"Transform", "MeshRenderer", "TextMesh"}},
        {-1, kClassHingeJoint2D, {"Transform", "Rigidbody2D", "HingeJoint2D"}},
        {kClassRigidbody, kClassHingeJoint, {"Transform", "Rigidbody", "HingeJoint"}},
        {kClassBoxCollider, kClassBoxCollider, {"Transform", "BoxCollider", "BoxCollider"}},
        {kClassAudioSource, kClassAudioLowPassFilter, {"Transform", "AudioSource", "AudioLowPassFilter"}},
    };
    // Missing companions go in before the component that needs them, so TextMesh on a bare object
    // gives Transform, MeshRenderer, TextMesh. A companion already present is used as it is:
    // HingeJoint does not bring a second Rigidbody, and an AudioSource is enough for the filter,
    // which accepts either of two classes.
    for (const Case& c : cases)
    {
        GameObject& go = Make("Target", c.existing >= 0 ? std::vector<int>{c.existing} : std::vector<int>{});
        std::string error;
        Component* added = AddComponent(go, c.added, nullptr, &error);
        ASSERT_NE(added, nullptr) << ClassIDToString(c.added) << ": " << error;
        EXPECT_EQ(added->GetClassID(), c.added);
        EXPECT_EQ(error, "");
        EXPECT_EQ(ComponentNames(go), c.components);
    }
}

TEST_F(ComponentRulesTest, RefusalsLeaveTheGameObjectUnchanged)
{
    // The first case has two classes that would satisfy the requirement. The rules do not choose
    // between them, so the caller is told to add one, while a single missing companion is added
    // automatically.
    struct Case
    {
        std::vector<int> existing;
        int added;
        std::string text;
    } cases[] = {
        {{},
         kClassAudioLowPassFilter,
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'Target' "
         "first."},
        {{kClassRigidbody},
         kClassHingeJoint2D,
         "Can't add component 'HingeJoint2D' to Target because it conflicts with the existing 'Rigidbody' derived component!"},
        {{kClassRigidbody},
         kClassRigidbody,
         "Can't add component 'Rigidbody' to Target because such a component is already added to the game object!"},
        {{},
         kClassTransform,
         "Can't add component 'Transform' to Target because such a component is already added to the game object!"},
        {{},
         kClassCollider,
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' "
         "instead."},
        {{}, kClassMaterial, "Can't add component because 'Material' is not derived from Component."},
        // The existing component is named by its own class, not by the conflicting base.
        {{kClassBoxCollider},
         kClassHingeJoint2D,
         "Can't add component 'HingeJoint2D' to Target because it conflicts with the existing 'BoxCollider' derived component!"},
    };
    for (const Case& c : cases)
    {
        GameObject& go = Make("Target", c.existing);
        // Taken before the attempt, so a companion added ahead of the refusal would show up as a
        // difference.
        const std::vector<std::string> before = ComponentNames(go);
        std::string error;
        EXPECT_EQ(AddComponent(go, c.added, nullptr, &error), nullptr);
        EXPECT_EQ(error, c.text);
        EXPECT_EQ(ComponentNames(go), before);
        // The error pointer is optional, and a refusal without it must still return null.
        EXPECT_EQ(AddComponent(go, c.added, nullptr, nullptr), nullptr);
    }
    // AddComponent hands its text to the caller and logs nothing, not even when the caller passed
    // no string to receive it.
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(ComponentRulesTest, ConflictWithAComponentPlannedInTheSameRun)
{
    // SpriteRenderer conflicts with MeshRenderer; TextMesh plans a MeshRenderer first, and the
    // pending SpriteRenderer would be met in the conflict check of the later companion.
    ComponentToAddList creation;
    ComponentToAddList pending = {{kClassSpriteRenderer, nullptr}};
    GameObject& go = Make("Target");
    std::string error;
    // The plan reaches MeshRenderer as a companion of TextMesh and checks it against the pending
    // list as well as the game object. The text leaves out the word "existing", because
    // SpriteRenderer is planned and not yet attached.
    EXPECT_FALSE(CollectComponentsToAdd(go, kClassTextMesh, nullptr, creation, pending, &error));
    EXPECT_EQ(error,
              "Can't add component 'MeshRenderer' to Target because it conflicts with the 'SpriteRenderer' derived component!");
    // Nothing may be left in the plan after a failure, or a caller could add half of a refused
    // set.
    EXPECT_TRUE(creation.empty());
}

TEST_F(ComponentRulesTest, GeneratedPrefabsRefuseNewComponents)
{
    GameObject& go = Make("Prefab", {}, nullptr, false);
    // The refusal depends on the state set up here: an inactive, persistent object with these hide
    // flags.
    go.SetIsPersistent(true);
    go.SetHideFlags(8);
    std::string error;
    EXPECT_EQ(AddComponent(go, kClassMeshFilter, nullptr, &error), nullptr);
    EXPECT_EQ(error,
              "Can't add component 'MeshFilter' to Prefab because the game object is a generated prefab and can only be "
              "modified through an AssetPostprocessor.");
    // Makes the object non-persistent again before the fixture gets to clean it up.
    go.SetIsPersistent(false);
}

TEST_F(ComponentRulesTest, RectTransformReplacesAPlainTransform)
{
    GameObject& go = Make("Canvas", {kClassMeshFilter});
    Transform& parent = TransformOf(Make("Parent"));
    // The parent link is set before the swap, so the test can see whether the new transform takes
    // it over.
    TransformOf(go).SetParent(&parent, kLocalPositionStays);
    std::string error;
    Component* rect = AddComponent(go, kClassRectTransform, nullptr, &error);
    ASSERT_NE(rect, nullptr) << error;
    // A RectTransform is not refused as a second transform. It takes the place of the old one at
    // the front, so MeshFilter stays behind it.
    EXPECT_EQ(ComponentNames(go), (std::vector<std::string>{"RectTransform", "MeshFilter"}));
    EXPECT_EQ(go.QueryTransform(), rect);
    EXPECT_EQ(static_cast<Transform*>(rect)->GetParent(), &parent);
}

TEST_F(ComponentRulesTest, ProducedComponentsAreResetAttachedAndAwoken)
{
    GameObject& active = Make("On");
    GameObject& inactive = Make("Off", {}, nullptr, false);
    // Discards the messages that creating the two objects produced, so the comparison below sees
    // the additions alone.
    TakeLog();
    AddComponent(active, kClassMeshFilter, nullptr, nullptr);
    AddComponent(inactive, kClassMeshFilter, nullptr, nullptr);
    // Each component is awoken twice. The first value depends on the game object, 8 when active
    // and 0 when inactive; the second is 4 for both.
    EXPECT_THAT(TakeLog(),
                ElementsAre("On:MeshFilter:awake8", "On:MeshFilter:awake4", "Off:MeshFilter:awake0", "Off:MeshFilter:awake4"));
}

TEST_F(ComponentRulesTest, ByNameWithAndWithoutThePrefix)
{
    GameObject& go = Make("Target");
    std::string error;
    // The prefix is optional, and both spellings lead to the same class. The second call succeeds
    // because BoxCollider allows several instances.
    EXPECT_NE(AddComponentByName(go, "NorvaEngine.BoxCollider", &error), nullptr);
    EXPECT_NE(AddComponentByName(go, "BoxCollider", &error), nullptr);
    EXPECT_EQ(ComponentNames(go), (std::vector<std::string>{"Transform", "BoxCollider", "BoxCollider"}));

    EXPECT_EQ(AddComponentByName(go, "NoSuchThing", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'NoSuchThing' doesn't exist!");
    EXPECT_EQ(AddComponentByName(go, "NorvaEngine.Material", &error), nullptr);
    // The text names the class without the prefix that was passed in.
    EXPECT_EQ(error, "Can't add component because 'Material' is not derived from Component.");
}

TEST_F(ComponentRulesTest, CreateGameObjectAddsNamedComponentsAndLogsFailures)
{
    // Names are added in order, and a failing one does not stop the rest. BoxCollider conflicts
    // with Rigidbody2D, so its success also shows that the refused component left nothing behind.
    GameObject* go = CreateGameObject("Made", {"Transform", "Rigidbody", "Rigidbody2D", "BoxCollider"});
    Track(go);
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "Made");
    EXPECT_TRUE(go->IsActive());
    EXPECT_EQ(ComponentNames(*go), (std::vector<std::string>{"Transform", "Rigidbody", "BoxCollider"}));
    std::vector<CapturedLogEntry> entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message,
              "Can't add component 'Rigidbody2D' to Made because it conflicts with the existing 'Rigidbody' derived component!");
    EXPECT_EQ(entries[0].mode, LogMode::Error);
    // The text names the game object, but the entry carries no context object.
    EXPECT_EQ(entries[0].context, 0);

    // The second argument gives the active state, here off, and the third the hide flags, which
    // the added Transform receives too.
    GameObject* hidden = CreateGameObjectWithHideFlags("Hidden", 0, 1, {"Transform"});
    Track(hidden);
    EXPECT_FALSE(hidden->IsActive());
    EXPECT_EQ(hidden->GetHideFlags(), 1);
    EXPECT_EQ(hidden->QueryTransform()->GetHideFlags(), 1);
}

TEST_F(ComponentRulesTest, TheObjectModelAddsThroughTheRules)
{
    // The single-transform repair adds a missing transform at the front.
    GameObject* bare = static_cast<GameObject*>(ProduceObject(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    bare->Reset();
    bare->SetName("Bare");
    Track(bare);
    // Attaching directly skips the rules, which leaves MeshFilter at index 0. The repair then has
    // to put the Transform in front of it, not at the end.
    bare->AttachComponent(*static_cast<Component*>(ProduceObject(kClassMeshFilter, 0, kMemBaseObject, kCreateObjectDefault)));
    bare->EnsureSingleTransformFirst(true, true);
    EXPECT_TRUE(m_Log.Contains("Transform component could not be found on game object. Adding one!"));
    EXPECT_EQ(ComponentNames(*bare), (std::vector<std::string>{"Transform", "MeshFilter"}));
}
}
