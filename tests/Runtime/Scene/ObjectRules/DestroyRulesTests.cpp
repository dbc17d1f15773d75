// The destroy rules: refusals with their texts, the dependency check, the
// bottom-up hierarchy teardown and delayed destruction.
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Runtime/Scene/ObjectRules/ObjectRulesTestEnvironment.h"

using ::testing::ElementsAre;

namespace
{
// Checks when an object may be destroyed, which message a refusal logs and in which order a
// permitted destruction proceeds. Most tests call DestroyObjectHighLevel and then look at three
// records: the captured error log, the lifecycle messages returned by TakeLog and this deletion
// log. The deletion log is filled by RecordDeletion, which WatchDeletion registers on the objects
// of a hierarchy along with a label for each. The log is static because the event callback is a
// plain function, so SetUp empties it for each test. Later tests cover unloading assets and
// destruction through the delayed call manager.
std::vector<std::string>& DeletionLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// Other events of a watched object are ignored. Just the label is used and the object is not
// touched, since it is about to go away.
void RecordDeletion(void* userData, Object* object, int eventCode)
{
    if (eventCode == kObjectWillBeDestroyedEvent)
        DeletionLog().push_back(*static_cast<std::string*>(userData));
}

class DestroyRulesTest : public ObjectRulesTest
{
protected:
    // Records the deletion of every object of the hierarchy as "<game object>[:<class>]".
    void WatchDeletion(GameObject& gameObject)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); i++)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            Watch(component, std::string(gameObject.GetName()) + ":" + component->GetClassName());
        }
        Watch(&gameObject, gameObject.GetName());
        Transform& transform = TransformOf(gameObject);
        // Visits the children present at the time of the call, so the hierarchy must be complete
        // before it is watched. Each object needs a Transform for the walk.
        for (int i = 0; i < transform.GetChildrenCount(); i++)
            WatchDeletion(*transform.GetChild(i)->GetGameObjectPtr());
    }
    void Watch(Object* object, const std::string& label)
    {
        // The event keeps a raw pointer to the label. Holding each string through its own
        // unique_ptr keeps that address valid when the vector grows.
        m_Labels.push_back(std::make_unique<std::string>(label));
        AddObjectEvent(object, &RecordDeletion, m_Labels.back().get());
    }
    void SetUp() override
    {
        ObjectRulesTest::SetUp();
        DeletionLog().clear();
    }
    // Empties the captured log as it reads it, so a second call returns only what was logged in
    // between.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const CapturedLogEntry& entry : m_Log.Entries())
            messages.push_back(entry.message);
        m_Log.Clear();
        return messages;
    }

    std::vector<std::unique_ptr<std::string>> m_Labels;
};

TEST_F(DestroyRulesTest, ComponentRefusalsLogTheirTexts)
{
    GameObject& go = Make("Hero", {kClassRigidbody, kClassHingeJoint, kClassMeshRenderer, kClassTextMesh});
    struct Case
    {
        int classID;
        // Passed as the second argument of DestroyObjectHighLevel, where true leaves out the
        // dependency check.
        bool skip;
        std::string text;
        int contextClass; // whose instance ID is the context
    } cases[] = {
        {kClassTransform, false,
         "Can't destroy Transform component of 'Hero'. If you want to destroy the game object, please call 'Destroy' on the game "
         "object instead. Destroying the transform component is not allowed.",
         kClassTransform},
        {kClassRigidbody, false, "Can't remove Rigidbody because HingeJoint depends on it", kClassRigidbody},
        {kClassMeshRenderer, false, "Can't remove MeshRenderer because TextMesh depends on it", kClassMeshRenderer},
    };
    // The cases share one game object, so each refusal must leave it intact for the next.
    // HingeJoint holds the Rigidbody and TextMesh holds the MeshRenderer.
    for (const Case& c : cases)
    {
        Component* component = go.QueryComponentExactType(c.classID);
        DestroyObjectHighLevel(component, c.skip);
        std::vector<CapturedLogEntry> entries = m_Log.Entries();
        m_Log.Clear();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, c.text);
        EXPECT_EQ(entries[0].mode, LogMode::Error);
        EXPECT_EQ(entries[0].context, go.QueryComponentExactType(c.contextClass)->GetInstanceID());
        EXPECT_EQ(go.QueryComponentExactType(c.classID), component);
    }
    // The four components passed to Make plus the Transform.
    EXPECT_EQ(go.GetComponentCount(), 5);
}

TEST_F(DestroyRulesTest, ASecondComponentOfTheKindAllowsRemoval)
{
    GameObject& go = Make("Hero", {kClassRigidbody, kClassHingeJoint, kClassRigidbody});
    // Index 0 is the Transform, so this is the Rigidbody added before the joint.
    Component* first = go.GetComponentAtIndex(1);
    // Starts with text to show that a successful check clears the string instead of leaving an old
    // message in it.
    std::string error = "stale";
    EXPECT_TRUE(CanRemoveComponent(*first, &error));
    EXPECT_EQ(error, "");
    // The joint still finds the second Rigidbody, so its requirement stays met and the removal
    // goes through without a message.
    DestroyObjectHighLevel(first, false);
    EXPECT_EQ(ComponentNames(go), (std::vector<std::string>{"Transform", "HingeJoint", "Rigidbody"}));
    EXPECT_EQ(m_Log.Count(), 0u);

    // A requirement of the base class does not hold the derived component.
    GameObject& audio = Make("Audio", {kClassAudioSource, kClassAudioLowPassFilter});
    // Removal is more lenient than adding here. AddComponent refuses the filter on an object
    // without a listener or source, but the filter does not keep its AudioSource from being
    // removed.
    DestroyObjectHighLevel(audio.QueryComponentExactType(kClassAudioSource), false);
    EXPECT_EQ(ComponentNames(audio), (std::vector<std::string>{"Transform", "AudioLowPassFilter"}));
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(DestroyRulesTest, RectTransformIsRefusedEvenWithoutTheDependencyCheck)
{
    GameObject& go = Make("Panel");
    std::string error;
    // Replaces the plain Transform that Make created, so rect is the transform of the game object
    // from here on.
    Component* rect = GetComponentServices().addComponent(go, kClassRectTransform, nullptr, &error);
    ASSERT_NE(rect, nullptr) << error;
    // Passing true does not help for a RectTransform, whereas the plain Transform in the next test
    // is destroyed that way.
    DestroyObjectHighLevel(rect, true);
    EXPECT_THAT(Messages(),
                ElementsAre("Can't destroy RectTransform component of 'Panel'. If you want to destroy the game object, "
                            "please call 'Destroy' on the game object instead. Destroying the RectTransform component is "
                            "not allowed."));
    EXPECT_EQ(go.QueryTransform(), rect);
}

TEST_F(DestroyRulesTest, ATransformDestroyedWithoutTheCheckLeavesNoLinks)
{
    GameObject& parent = Make("Parent");
    GameObject& middle = Make("Middle", {}, &parent);
    GameObject& child = Make("Child", {}, &middle);
    Transform& transform = TransformOf(middle);
    // The links on both sides have to be undone: the parent loses its child, and the child becomes
    // a root. The middle game object lives on without a transform, and the local reference is no
    // longer valid.
    DestroyObjectHighLevel(&transform, true);
    EXPECT_EQ(m_Log.Count(), 0u);
    EXPECT_EQ(middle.QueryTransform(), nullptr);
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 0);
    EXPECT_EQ(TransformOf(child).GetParent(), nullptr);
}

TEST_F(DestroyRulesTest, AnEnabledBehaviourLeavesItsManagerBeforeDeletion)
{
    GameObject& go = Make("Cam", {kClassCamera});
    TestCamera& camera = Get<TestCamera>(go);
    ASSERT_TRUE(camera.inManager);
    // Drops the messages from creating the camera, so the comparison starts with the destruction.
    TakeLog();
    DestroyObjectHighLevel(&camera, false);
    // Deactivation comes first, so the behaviour has left its manager by the time it receives the
    // destroy message. The camera reference is invalid at this point, which is why the last check
    // asks the game object.
    EXPECT_THAT(TakeLog(), ElementsAre("Cam:Camera:deactivate2", "Cam:Camera:willDestroy"));
    EXPECT_EQ(go.QueryComponentExactType(kClassCamera), nullptr);
}

TEST_F(DestroyRulesTest, HierarchyIsDeletedBottomUpAfterAllDestroyMessages)
{
    GameObject& root = Make("Root", {kClassMeshRenderer});
    GameObject& a = Make("A", {kClassCamera}, &root);
    Make("A1", {}, &a);
    Make("B", {}, &root);
    GameObject& outside = Make("Outside");
    // Gives the hierarchy a parent outside the destroyed part, to show at the end that the link to
    // it is removed as well.
    TransformOf(root).SetParent(&TransformOf(outside), kLocalPositionStays);
    WatchDeletion(root);
    TakeLog();

    DestroyObjectHighLevel(&root, false);
    EXPECT_EQ(m_Log.Count(), 0u);
    // Deactivation runs children first; the destroy messages go top down before any deletion.
    EXPECT_THAT(TakeLog(), ElementsAre("A:Camera:deactivate3", "Root:MeshRenderer:deactivate3", "Root:MeshRenderer:willDestroy",
                                       "A:Camera:willDestroy"));
    // Children go completely before their parent, so A1 precedes A, and A and B precede Root.
    // Within one game object the components are deleted in order and the object itself last.
    EXPECT_THAT(DeletionLog(), ElementsAre("A1:Transform", "A1", "A:Transform", "A:Camera", "A", "B:Transform", "B",
                                           "Root:Transform", "Root:MeshRenderer", "Root"));
    EXPECT_EQ(TransformOf(outside).GetChildrenCount(), 0);
}

TEST_F(DestroyRulesTest, DestroyingAgainFromTheDestroyMessageIsRefused)
{
    GameObject& go = Make("Twice", {kClassCamera});
    // Runs while the outer call is already destroying the game object. Both nested calls must be
    // refused, one for the object and one for the component, because carrying them out would
    // delete what the outer call is still using.
    Get<TestCamera>(go).onWillDestroy = [](RuleBehaviour<kClassCamera>& self) {
        DestroyObjectHighLevel(self.GetGameObjectPtr(), false);
        DestroyObjectHighLevel(&self, false);
    };
    // Saved beforehand, because go cannot be read once it has been destroyed. The lookup by ID
    // shows that the refused nested calls did not stop the outer destruction.
    const InstanceID id = go.GetInstanceID();
    DestroyObjectHighLevel(&go, false);
    const std::string multiple =
        "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
    EXPECT_THAT(Messages(), ElementsAre(multiple, multiple));
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}

TEST_F(DestroyRulesTest, ImmediateDestructionCanBeDisabled)
{
    GameObject& go = Make("Busy", {kClassMeshFilter});
    SetDisableImmediateDestruction(true);
    DestroyObjectHighLevel(go.QueryComponentExactType(kClassMeshFilter), false);
    DestroyObjectHighLevel(&go, false);
    // The switch is not part of the fixture, so leaving it on would make later destructions fail
    // as well.
    SetDisableImmediateDestruction(false);
    EXPECT_THAT(Messages(),
                ElementsAre("Destroying components immediately is not permitted during physics trigger/contact, animation event "
                            "callbacks or OnValidate. You must use Destroy instead.",
                            "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                            "callbacks or OnValidate. You must use Destroy instead."));
    EXPECT_EQ(ComponentNames(go), (std::vector<std::string>{"Transform", "MeshFilter"}));
}

TEST_F(DestroyRulesTest, DestroyDuringActivationIsRefused)
{
    GameObject& parent = Make("Parent");
    GameObject& first = Make("First", {kClassCamera}, &parent);
    GameObject& second = Make("Second", {}, &parent);
    // The callback captures nothing, so it reaches the sibling through this static. The pointer is
    // meaningful during this test only.
    static GameObject* s_Sibling;
    s_Sibling = &second;
    // While the parent deactivates, the first child's camera tries to destroy itself, its own
    // game object and its sibling (whose parent is being deactivated).
    Get<TestCamera>(first).onDeactivate = [](RuleBehaviour<kClassCamera>& self) {
        DestroyObjectHighLevel(&self, false);
        DestroyObjectHighLevel(self.GetGameObjectPtr(), false);
        DestroyObjectHighLevel(s_Sibling, false);
    };
    parent.Deactivate(0);
    std::vector<CapturedLogEntry> entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "Cannot destroy Component while GameObject is being activated or deactivated.");
    // The refused component is reported under its game object, not under its own instance ID as in
    // the dependency refusals.
    EXPECT_EQ(entries[0].context, first.GetInstanceID());
    EXPECT_EQ(entries[1].message, "Cannot destroy GameObject while it is being activated or deactivated.");
    EXPECT_EQ(entries[1].context, first.GetInstanceID());
    EXPECT_EQ(entries[2].message, "Cannot destroy GameObject while it is being activated or deactivated.");
    EXPECT_EQ(entries[2].context, second.GetInstanceID());
    // Removed so that a later deactivation, such as during clean-up, does not repeat the destroy
    // attempts.
    Get<TestCamera>(first).onDeactivate = nullptr;
    EXPECT_EQ(ComponentNames(first), (std::vector<std::string>{"Transform", "Camera"}));
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 2);
}

TEST_F(DestroyRulesTest, AssetsAreDestroyedDirectlyAndNullIsIgnored)
{
    TestTexture& texture = MakeAsset<TestTexture>("Grass");
    // Taken first, since the reference is invalid after the call. A failed lookup then proves the
    // deletion.
    const InstanceID id = texture.GetInstanceID();
    DestroyObjectHighLevel(&texture, false);
    // Null is accepted silently, as the empty log below confirms.
    DestroyObjectHighLevel(nullptr, false);
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(DestroyRulesTest, UnloadAssetDeletesAssetsAndRefusesSceneObjects)
{
    GameObject& go = Make("Scene", {kClassMeshFilter});
    TestTexture& texture = MakeAsset<TestTexture>("Grass");
    const InstanceID textureID = texture.GetInstanceID();
    UnloadAssetFromScript(&go);
    UnloadAssetFromScript(go.QueryComponentExactType(kClassMeshFilter));
    UnloadAssetFromScript(&GetDelayedCallManager());
    UnloadAssetFromScript(&texture);
    UnloadAssetFromScript(nullptr);
    const std::string refusal = "UnloadAsset may only be used on individual assets, not on game objects, components or managers.";
    // Five calls give three messages: the game object, the component and the manager are refused,
    // the texture is deleted and null is ignored.
    EXPECT_THAT(Messages(), ElementsAre(refusal, refusal, refusal));
    EXPECT_EQ(ComponentNames(go), (std::vector<std::string>{"Transform", "MeshFilter"}));
    EXPECT_EQ(FindObjectByInstanceID(textureID), nullptr);
}

TEST_F(DestroyRulesTest, DelayedDestructionRunsInALaterPass)
{
    GameObject& go = Make("Later", {kClassMeshFilter});
    const InstanceID id = go.GetInstanceID();
    // Even a delay of zero only queues the destruction, so the object can still be found right
    // afterwards.
    DestroyObjectDelayed(&go, 0.0f);
    EXPECT_NE(FindObjectByInstanceID(id), nullptr);
    // The startup pass does not match the mode of the queued call and leaves the object alone; the
    // dynamic pass below carries out the destruction.
    GetDelayedCallManager().Update(kRunStartupFrame);
    EXPECT_NE(FindObjectByInstanceID(id), nullptr);
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}
}
