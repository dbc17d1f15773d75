// Game objects: component list and queries, activation order through the
// hierarchy, the active lists, layers and tags, message fan-out and the mask.
#include <gtest/gtest.h>

#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Builds small game object hierarchies, changes them and compares the strings they log with an
// expected sequence. Make creates each object and keeps it in m_Created for TearDown. Recording
// components write to the shared EventLog and message handlers to the shared MessageLog, so a test
// clears the log just before the step it measures. Two kinds of activity are told apart
// throughout: an object's own flag (IsSelfActive) and being active in the hierarchy (IsActive),
// which also depends on its parents. The mid-walk cases reach their objects through the file-level
// s_MidWalk, because their callbacks capture nothing.
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGameObjectTestEnvironment();
        EventLog().clear();
        MessageLog().clear();
    }
    // Destroys objects in creation order together with the components they still hold. A component
    // that a test has removed is out of reach here, so that test has to destroy it itself.
    void TearDown() override
    {
        for (GameObject* go : m_Created)
            DestroyGameObjectAndComponents(go);
    }
    // The order of the class IDs becomes the component index used by GetComponentAtIndex. Pass
    // false for active when parents must be set before anything awakes.
    GameObject* Make(const char* name, const std::vector<int>& components, bool active = true)
    {
        m_Created.push_back(MakeGameObject(name, components, active));
        return m_Created.back();
    }
    std::vector<GameObject*> m_Created;
};

// Walks a circular list whose head is only a marker: the loop stops on coming back to it and never
// reads its owner. An empty list, where head.next is the head itself, gives an empty vector.
std::vector<std::string> ListNames(GameObjectListNode& head)
{
    std::vector<std::string> names;
    for (GameObjectListNode* node = head.next; node != &head; node = node->next)
        names.push_back(node->owner->GetName());
    return names;
}

// The cast is unchecked and the result is dereferenced, so the object must hold a recording
// component of exactly this class.
template<class T>
RecordingComponent<kCameraClassID>& Camera(T* go)
{
    return *static_cast<RecordingComponent<kCameraClassID>*>(go->QueryComponentExactType(kCameraClassID));
}
}

TEST_F(GameObjectTest, NewGameObjectDefaults)
{
    // Produced directly instead of through Make, so no name, component or activation has been
    // applied and the test destroys it itself.
    GameObject* go = static_cast<GameObject*>(ProduceObject(1, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(go->GetComponentCount(), 0);
    EXPECT_EQ(go->GetTag(), 0);
    EXPECT_FALSE(go->IsSelfActive());
    EXPECT_STREQ(go->GetName(), "");
    EXPECT_EQ(go->GetSupportedMessages(), 0u);
    EXPECT_FALSE(go->GetActiveNode().IsInList());
    EXPECT_FALSE(go->IsStatic());
    EXPECT_FALSE(go->IsStaticBatchable());
    DestroyObject(go);
}

TEST_F(GameObjectTest, ComponentQueries)
{
    GameObject* go = Make("Q", {kCameraClassID, 4, kMeshRendererClassID, kMeshFilterClassID});
    // The indices follow the list above: 0 is the camera, 1 the transform (class 4), 2 the mesh
    // renderer and 3 the mesh filter.
    EXPECT_EQ(go->QueryTransform(), go->GetComponentAtIndex(1));
    EXPECT_EQ(go->QueryComponentExactType(kMeshRendererClassID), go->GetComponentAtIndex(2));
    // The exact query does not accept a derived class, so asking for the renderer base finds
    // nothing. The implementation query on the next line does accept one and returns the mesh
    // renderer.
    EXPECT_EQ(go->QueryComponentExactType(kRendererClassID), nullptr);
    EXPECT_EQ(go->QueryComponentImplementation(kRendererClassID), go->GetComponentAtIndex(2));
    EXPECT_EQ(go->QueryComponentImplementation(8), go->GetComponentAtIndex(0)); // Behaviour
    // All four components derive from class 2, but only the mesh renderer derives from the
    // renderer class.
    EXPECT_EQ(go->CountComponentsDerivedFrom(2), 4);
    EXPECT_EQ(go->CountComponentsDerivedFrom(kRendererClassID), 1);
    EXPECT_EQ(go->FindComponentIndex(go->GetComponentAtIndex(3)), 3);
    // No component rules installed: nothing conflicts.
    EXPECT_EQ(go->FindConflictingComponent(kMeshRendererClassID), nullptr);

    Component* filter = go->GetComponentAtIndex(3);
    // Removal detaches the component without destroying it: the pointer stays usable, its owner
    // becomes null and its index becomes -1.
    go->RemoveComponentAtIndex(3);
    EXPECT_EQ(go->GetComponentCount(), 3);
    EXPECT_EQ(filter->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(go->FindComponentIndex(filter), -1);
    // Unattached: the class name.
    EXPECT_STREQ(filter->GetName(), "MeshFilter");
    DestroyObject(filter);

    // An attached component has no name of its own. Reading gives the game object's name, and
    // setting it renames the game object.
    EXPECT_STREQ(go->GetComponentAtIndex(0)->GetName(), "Q");
    go->GetComponentAtIndex(0)->SetName("Renamed");
    EXPECT_STREQ(go->GetName(), "Renamed");
}

TEST_F(GameObjectTest, AttachComponentAwakensSendsDidAddAndCopiesHideFlags)
{
    GameObject* active = Make("A", {4, kMeshFilterClassID});
    // Set before the camera is attached, because attaching is what copies the flags to the new
    // component.
    active->SetHideFlags(3);
    EventLog().clear();
    MessageLog().clear();
    Component* camera = static_cast<Component*>(ProduceObject(kCameraClassID, 0, kMemBaseObject, kCreateObjectDefault));
    active->AttachComponent(*camera);
    EXPECT_EQ(camera->GetGameObjectPtr(), active);
    EXPECT_EQ(camera->GetHideFlags(), 3);
    // The number after "awake" depends on the owner: 8 when it is active, 0 for the inactive
    // object further down.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"A:awake8"}));
    // A message entry reads handler class, message, object. The 33 comes from the mesh filter's
    // handler, so components already present hear about the new one.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"33:OnDidAddComponent:A"}));

    GameObject* inactive = Make("I", {4}, false);
    EventLog().clear();
    Component* second = static_cast<Component*>(ProduceObject(kCameraClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Attaching to an inactive object still awakes the component, but with 0 instead of 8.
    inactive->AttachComponent(*second);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"I:awake0"}));
}

TEST_F(GameObjectTest, ActivationAwakensAfterTheWalkAndDeactivationRunsChildrenFirst)
{
    GameObject* parent = Make("P", {4, kCameraClassID}, false);
    GameObject* child = Make("C", {4, kCameraClassID}, false);
    GameObject* grandchild = Make("G", {4, kCameraClassID}, false);
    SetParent(child, parent);
    SetParent(grandchild, child);
    // With P inactive these calls only set the objects' own flags. Nothing awakes until P is
    // activated, which then brings in both levels.
    child->Activate();
    grandchild->Activate();
    EXPECT_FALSE(child->IsActive());
    EXPECT_FALSE(grandchild->IsActive());
    EventLog().clear();

    parent->Activate();
    EXPECT_TRUE(grandchild->IsActive());
    // The deepest object awakes first: G, then C, then P. A parent's awake can therefore count on
    // its children having had theirs.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"G:awake8", "C:awake8", "P:awake8"}));

    EventLog().clear();
    parent->Deactivate(0);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"G:deactivate0", "C:deactivate0", "P:deactivate0"}));
    EXPECT_FALSE(grandchild->IsActive());
    // Deactivating P leaves the flags of the objects below it alone, so activating P again would
    // bring them back.
    EXPECT_TRUE(grandchild->IsSelfActive());

    EventLog().clear();
    // P is inactive already, so a second call reaches no component, whatever argument it is given.
    parent->Deactivate(3);
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(GameObjectTest, AnInactiveChildStaysOutOfTheListsUntilActivatedItself)
{
    GameObject* parent = Make("P", {4, kCameraClassID}, false);
    GameObject* child = Make("C", {4, kCameraClassID}, false);
    GameObject* grandchild = Make("G", {4, kCameraClassID}, false);
    SetParent(child, parent);
    SetParent(grandchild, child);
    // G's own flag is set but C's is not, so activating P stops at C and never reaches G.
    grandchild->Activate();
    EventLog().clear();

    parent->Activate();
    EXPECT_FALSE(child->IsActive());
    EXPECT_FALSE(child->GetActiveNode().IsInList());
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"P:awake8"}));

    EventLog().clear();
    // C was the only link missing. Its activation takes in the waiting G as well, again deepest
    // first.
    child->Activate();
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"G:awake8", "C:awake8"}));
    EXPECT_TRUE(child->GetActiveNode().IsInList());
}

TEST_F(GameObjectTest, DeactivatingUnderAnInactiveParentOnlyClearsTheFlag)
{
    GameObject* parent = Make("P", {4}, false);
    GameObject* child = Make("C", {4, kCameraClassID}, false);
    SetParent(child, parent);
    child->Activate();
    EventLog().clear();
    // C was never active in the hierarchy, so its camera has nothing to undo and gets no callback.
    child->Deactivate(0);
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(GameObjectTest, PersistentGameObjectsAreNeverActive)
{
    GameObject* go = static_cast<GameObject*>(ProduceObject(1, 0, kMemBaseObject, kCreateObjectDefault));
    // Handed to TearDown by hand, since the object does not come from Make.
    m_Created.push_back(go);
    go->SetIsPersistent(true);
    go->Activate();
    // Activation still records the object's own flag. Being persistent only keeps IsActive false.
    EXPECT_TRUE(go->IsSelfActive());
    EXPECT_FALSE(go->IsActive());
    go->SetIsPersistent(false);
}

TEST_F(GameObjectTest, ReentrantActivationIsRefusedAndTheOuterWalkFinishes)
{
    GameObject* parent = Make("P", {4, kCameraClassID});
    GameObject* child = Make("C", {4, kCameraClassID});
    SetParent(child, parent);
    child->ReactivateIfKnown();
    // Runs in the middle of P's deactivation, while C is itself being walked. The activation is
    // refused with one logged error and the walk goes on to P.
    Camera(child).onDeactivate = [](Component& c) { c.GetGameObject().Activate(); };
    EventLog().clear();

    LogCapture capture;
    parent->Deactivate(0);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "GameObject is already being activated or deactivated.");
    EXPECT_EQ(LogModeBits(capture.Entries()[0].mode) & 1, 1);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"C:deactivate0", "P:deactivate0"}));
    // The in-progress mark must be gone after the walk, or every later activation of C would be
    // refused too.
    EXPECT_FALSE(child->IsActivating());
    // Unhooked so that the callback cannot run again while TearDown destroys the objects.
    Camera(child).onDeactivate = nullptr;
}

namespace
{
// The hierarchy of the mid-walk cases: G, its child P, P's children C1 and C2, and a separate
// root O with its child OC; each has a transform and a recording component.
struct MidWalkObjects
{
    GameObject* g;
    GameObject* p;
    GameObject* c1;
    GameObject* c2;
    GameObject* o;
    GameObject* oc;
};
// At file level because arrange is a plain function pointer and its lambdas cannot capture. It is
// refilled for each case, so a callback sees the objects of the case being run.
MidWalkObjects s_MidWalk;

// One row of the table: the direction of G's change, what C1's callback does in the middle of it,
// and the log expected afterwards.
struct MidWalkCase
{
    const char* name;
    bool activate; // G from inactive to active, else from active to inactive
    // Sets the callbacks on C1's recording component.
    void (*arrange)(RecordingComponent<kCameraClassID>& c1);
    std::vector<std::string> events;
    // Compared with the count of all captured log entries, so an unexpected message of another
    // kind also fails the case.
    size_t errors;
};
}

// Callbacks that change the hierarchy while a walk is under way: what the walk still visits,
// in which order, and what is refused.
TEST_F(GameObjectTest, CallbacksDuringAWalkKeepItsOrder)
{
    typedef RecordingComponent<kCameraClassID> Recorder;
    // Undisturbed, G's deactivation logs C1, C2, P, G. Deactivating P or C2 from C1 does not alter
    // this: they are already inactive in the hierarchy, so the nested call adds no callback and
    // the outer walk still delivers theirs once. Activating P is refused with one error. O lies
    // outside the walk, so its whole hierarchy runs between C1 and C2.
    const MidWalkCase cases[] = {
        {"a child's deactivation deactivates its parent, inactive in the hierarchy already",
         false,
         [](Recorder& c1) { c1.onDeactivate = [](Component&) { s_MidWalk.p->Deactivate(0); }; },
         {"C1:deactivate0", "C2:deactivate0", "P:deactivate0", "G:deactivate0"},
         0},
        {"a child's deactivation deactivates a sibling not walked yet",
         false,
         [](Recorder& c1) { c1.onDeactivate = [](Component&) { s_MidWalk.c2->Deactivate(0); }; },
         {"C1:deactivate0", "C2:deactivate0", "P:deactivate0", "G:deactivate0"},
         0},
        {"a child's deactivation activates its parent, which is being walked",
         false,
         [](Recorder& c1) { c1.onDeactivate = [](Component&) { s_MidWalk.p->Activate(); }; },
         {"C1:deactivate0", "C2:deactivate0", "P:deactivate0", "G:deactivate0"},
         1},
        {"a child's deactivation deactivates another hierarchy",
         false,
         [](Recorder& c1) { c1.onDeactivate = [](Component&) { s_MidWalk.o->Deactivate(0); }; },
         {"C1:deactivate0", "OC:deactivate0", "O:deactivate0", "C2:deactivate0", "P:deactivate0", "G:deactivate0"},
         0},
        {"an awake adds a component, which awakes at once",
         true,
         [](Recorder& c1) {
             c1.onAwake = [](Component& self) {
                 // Cleared first, so a later awake of this same component cannot add yet another
                 // one.
                 static_cast<Recorder&>(self).onAwake = nullptr;
                 // The new camera's awake8 comes straight after C1's own and before C2's, so it
                 // does not wait at the end of the queue.
                 self.GetGameObject().AttachComponent(
                     *static_cast<Component*>(ProduceObject(kCameraClassID, 0, kMemBaseObject, kCreateObjectDefault)));
             };
         },
         {"C1:awake8", "C1:awake8", "C2:awake8", "P:awake8", "G:awake8"},
         0},
        {"an awake activates another hierarchy, which awakes at once",
         true,
         [](Recorder& c1) { c1.onAwake = [](Component&) { s_MidWalk.o->Activate(); }; },
         {"C1:awake8", "OC:awake8", "O:awake8", "C2:awake8", "P:awake8", "G:awake8"},
         0},
        {"an awake destroys a component queued after it, which is skipped",
         true,
         [](Recorder& c1) {
             c1.onAwake = [](Component&) {
                 GameObject& c2 = *s_MidWalk.c2;
                 // C2 holds a transform and a camera, so the index is 1. It has to be looked up
                 // before the removal, after which the component would give -1.
                 const int index = c2.FindComponentIndex(c2.QueryComponentExactType(kCameraClassID));
                 // The pointer is kept because removal only detaches the component. The
                 // destruction then leaves a queued awake without its target, and C2 is missing
                 // from the expected log.
                 Component* doomed = c2.GetComponentAtIndex(index);
                 c2.RemoveComponentAtIndex(index);
                 DestroyObject(doomed);
             };
         },
         {"C1:awake8", "P:awake8", "G:awake8"},
         0},
    };
    for (const MidWalkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MidWalkObjects& w = s_MidWalk;
        // Every case gets fresh objects. Those of earlier cases stay alive in m_Created until
        // TearDown, so several objects share a name.
        w.g = Make("G", {4, kCameraClassID}, false);
        w.p = Make("P", {4, kCameraClassID}, false);
        w.c1 = Make("C1", {4, kCameraClassID}, false);
        w.c2 = Make("C2", {4, kCameraClassID}, false);
        w.o = Make("O", {4, kCameraClassID}, false);
        w.oc = Make("OC", {4, kCameraClassID}, false);
        SetParent(w.p, w.g);
        SetParent(w.c1, w.p);
        SetParent(w.c2, w.p);
        SetParent(w.oc, w.o);
        // G and O are still inactive, so this only sets the four objects' own flags and awakes
        // nothing.
        for (GameObject* below : {w.p, w.c1, w.c2, w.oc})
            below->Activate();
        // The deactivation cases start from everything active, the activation ones from G
        // inactive and O inactive.
        if (!c.activate)
        {
            w.g->Activate();
            w.o->Activate();
        }
        // Hooked up after the preparing activations, otherwise an onAwake callback could fire too
        // early. The log is then cleared of what the preparation wrote.
        c.arrange(Camera(w.c1));
        EventLog().clear();

        LogCapture capture;
        if (c.activate)
            w.g->Activate();
        else
            w.g->Deactivate(0);
        EXPECT_EQ(EventLog(), c.events);
        EXPECT_EQ(capture.Count(), c.errors);
        // Holds after every case, refused calls included: no object is left marked as in progress,
        // and an object is in an active list exactly when IsActive is true.
        for (GameObject* go : {w.g, w.p, w.c1, w.c2, w.o, w.oc})
        {
            EXPECT_FALSE(go->IsActivating()) << go->GetName();
            EXPECT_EQ(go->GetActiveNode().IsInList(), go->IsActive()) << go->GetName();
        }
        // These objects outlive the case while s_MidWalk moves on to the next one, so a callback
        // left in place could act on the wrong hierarchy.
        Camera(w.c1).onDeactivate = nullptr;
        Camera(w.c1).onAwake = nullptr;
    }
}

TEST_F(GameObjectTest, SetActiveRecursivelySetsEveryFlag)
{
    GameObject* parent = Make("P", {4}, false);
    GameObject* child = Make("C", {4, kCameraClassID}, false);
    SetParent(child, parent);
    // Unlike Activate, this also sets the child's own flag, which was never set before. Without
    // that the child would stay inactive under an active parent.
    parent->SetActiveRecursively(true);
    EXPECT_TRUE(parent->IsActive());
    EXPECT_TRUE(child->IsActive());
    parent->SetActiveRecursively(false);
    // Deactivate on the parent would have left this flag set. The recursive call clears it.
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_FALSE(parent->IsSelfActive());
}

TEST_F(GameObjectTest, TaggedAndUntaggedListsFollowTagAndActivity)
{
    GameObjectLists& lists = *GetGameObjectLists();
    GameObject* a = Make("a", {4});
    GameObject* b = Make("b", {4}, false);
    // Tagged while inactive, so b goes straight into the tagged list when activated. Further down,
    // c is active first and has to move between the lists.
    b->SetTag(5);
    b->Activate();
    GameObject* c = Make("c", {4});
    c->SetTag(6);
    EXPECT_EQ(ListNames(lists.taggedHead), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(ListNames(lists.untaggedHead), (std::vector<std::string>{"a"}));

    // Tag 0 means untagged. The object moves to the end of the other list, which gives a, b and
    // not b, a.
    b->SetTag(0);
    EXPECT_EQ(ListNames(lists.taggedHead), (std::vector<std::string>{"c"}));
    EXPECT_EQ(ListNames(lists.untaggedHead), (std::vector<std::string>{"a", "b"}));

    a->Deactivate(0);
    EXPECT_EQ(ListNames(lists.untaggedHead), (std::vector<std::string>{"b"}));
    // Changing the tag of an inactive object must not put it into a list. It would join one only
    // on activation.
    a->SetTag(2);
    EXPECT_EQ(ListNames(lists.taggedHead), (std::vector<std::string>{"c"}));
}

TEST_F(GameObjectTest, LayerOutOfRangeIsRefusedAndAValidOneTellsTheComponents)
{
    GameObject* go = Make("L", {4, kMeshRendererClassID});
    go->SetLayer(7);
    EXPECT_EQ(go->GetLayer(), 7u);
    // The mesh renderer has no layer handler of its own, so the entry shows 25, the class of the
    // inherited one.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"25:OnLayersChanged:L"}));
    MessageLog().clear();

    LogCapture capture;
    // One step past each end of the range 0 to 31. Both calls log an error, keep layer 7 and send
    // no message.
    go->SetLayer(32);
    go->SetLayer(-1);
    EXPECT_EQ(go->GetLayer(), 7u);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Entries()[0].message,
              "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    EXPECT_TRUE(MessageLog().empty());

    // A tag change is announced with the same message as a layer change.
    go->SetTag(3);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"25:OnLayersChanged:L"}));
}

namespace
{
// Global because the handler is a plain function and has no other way to learn which change to
// make.
int g_FanOutMode = 0; // 1: remove the next component, 2: append a sprite renderer

// Logs the receiver's index, then changes the component list while the send that called it is
// still going through that list.
void FanOutHandler(void* receiver, int messageID, MessageArgs& args)
{
    Component* component = static_cast<Component*>(receiver);
    GameObject& go = component->GetGameObject();
    MessageLog().push_back(std::to_string(go.FindComponentIndex(component)));
    // Index 2 must exist at this point, so mode 1 needs an object with three components.
    if (g_FanOutMode == 1 && go.FindComponentIndex(component) == 1)
    {
        Component* removed = go.GetComponentAtIndex(2);
        go.RemoveComponentAtIndex(2);
        DestroyObject(removed);
    }
    else if (g_FanOutMode == 2 && go.GetComponentCount() == 3)
    {
        // Reset before attaching, so one send appends exactly one component.
        g_FanOutMode = 0;
        go.AttachComponent(
            *static_cast<Component*>(ProduceObject(kSpriteRendererClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    }
}

void RegisterFanOutHandler() { RegisterMessageCallback(kSpriteRendererClassID, kOnBecameVisible, &FanOutHandler, 0); }
}

TEST_F(GameObjectTest, FanOutSkipsRemovedComponentsAndReachesAppendedOnes)
{
    // The table needs the extra handler before anything is sent, as the sprite renderer does not
    // otherwise log its index.
    RebuildDispatchTable(&RegisterFanOutHandler);
    GameObject* go = Make("F", {4, kSpriteRendererClassID, kSpriteRendererClassID});
    MessageArgs args;
    g_FanOutMode = 1;
    go->SendMessageAny(kOnBecameVisible, args);
    // Component 1 logs itself and removes component 2 before its turn, so the send ends without
    // touching the destroyed one.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"1"}));

    // Brings the object back to three components, the count mode 2 waits for.
    go->AttachComponent(*static_cast<Component*>(ProduceObject(kSpriteRendererClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    MessageLog().clear();
    g_FanOutMode = 2;
    go->SendMessageAny(kOnBecameVisible, args);
    // Component 1 appends a fourth, at index 3. The same send still reaches it, so the end of the
    // list is not fixed at the start.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"1", "2", "3"}));
    g_FanOutMode = 0;
    // The table is shared by all tests, so the extra handler has to be taken out again.
    RebuildDispatchTable();
}

TEST_F(GameObjectTest, ComponentsOfClassesWithoutTheBitAreNotResolved)
{
    GameObject* go = Make("U", {4, kCameraClassID, kMeshRendererClassID});
    GameObject::Container& entries = go->EditComponentContainer();
    // Replaces the direct reference with a bare instance ID, so IsResolved later tells whether the
    // send had to look the component up.
    entries[1].component.SetInstanceID(entries[1].component.GetInstanceID());
    entries[2].component.SetInstanceID(entries[2].component.GetInstanceID());
    MessageArgs args;
    go->SendMessageAny(kOnLayersChanged, args);
    // The camera's class has no handler for this message, so it is passed over by class alone,
    // without finding the object.
    EXPECT_FALSE(entries[1].component.IsResolved());
    EXPECT_TRUE(entries[2].component.IsResolved());
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"25:OnLayersChanged:U"}));
}

TEST_F(GameObjectTest, SupportedMessagesMaskAndDestroying)
{
    GameObject* go = Make("M", {4, kCameraClassID, kMonoBehaviourClassID});
    // Set directly on the components. The game object's mask does not follow until
    // RefreshSupportedMessages combines them.
    static_cast<RecordingComponent<kCameraClassID>*>(go->GetComponentAtIndex(1))->supportedMessages = kTransformChangedMessage;
    static_cast<RecordingComponent<kMonoBehaviourClassID>*>(go->GetComponentAtIndex(2))->supportedMessages =
        kHasCollisionStay | kHasCollision2D;
    EventLog().clear();
    go->RefreshSupportedMessages();
    // 8 + 1 + 256 = 265. Both components are told this combined value and not just their own
    // share.
    EXPECT_EQ(go->GetSupportedMessages(), 8u | 1u | 256u);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"M:mask265", "M:mask265"}));

    EventLog().clear();
    // The mask comes out the same, so nobody is notified a second time.
    go->RefreshSupportedMessages();
    EXPECT_TRUE(EventLog().empty());

    go->MarkDestroying();
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"M:willDestroy", "M:willDestroy"}));
    EventLog().clear();
    // Once the object is being destroyed its mask drops to 0, and the components are not told
    // about that.
    go->RefreshSupportedMessages();
    EXPECT_EQ(go->GetSupportedMessages(), 0u);
    EXPECT_TRUE(EventLog().empty());
    EXPECT_TRUE(go->IsDestroying());
}

TEST_F(GameObjectTest, NamesAreInternedUnderTheObjectsLabel)
{
    GameObject* go = Make("x", {4});
    go->SetName("Camera");
    EXPECT_STREQ(go->GetName(), "Camera");
    go->SetName("Some Hero");
    EXPECT_STREQ(go->GetName(), "Some Hero");
    // The argument points to the very name being replaced, so the old text must stay valid until
    // the new one is stored.
    go->SetName(go->GetName());
    EXPECT_STREQ(go->GetName(), "Some Hero");
}
