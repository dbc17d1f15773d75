// The transform hierarchy: scale types, reparenting and its messages, sibling
// order, change notification, deferred changes, load-time repair and the
// serialized form.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <unistd.h>
#include "Runtime/Objects/Object.h"
#include "Runtime/Scene/RectTransformHooks.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Runtime/Scene/TransformTestHelpers.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// The tests build small trees with Root and Child, make one edit, and compare the resulting tree
// with the messages the recording components logged. TakeLog returns the log and empties it, so a
// bare call before the edit discards what building the tree sent. The number at the end of an
// OnTransformChanged entry is a bit mask: 1 is position, 2 rotation, 8 scale, 32 a new parent and
// 128 a new sibling place. Objects made through Root are destroyed by the fixture, so a test that
// bends the hierarchy by hand must put it back or clean up itself.
typedef SceneTest TransformHierarchyTest;

// A quaternion holds the sine and cosine of half the angle: sin 22.5° is 0.3827 and cos 22.5° is
// 0.9239.
const Quaternionf kTurn(0.0f, 0.38268343f, 0.0f, 0.92387953f); // 45 degrees about y

// In the table below, 0 is unit scale, 1 uniform, 2 non-uniform, and 6 goes with an odd number of
// negative axes.
struct ScaleTypeCase
{
    Vector3f scale;
    int expected;
};

// Makes a transform without a game object. The fixture does not know of it, so the test that asks
// for one has to destroy it.
Transform& NewFreeTransform()
{
    Transform* transform = static_cast<Transform*>(ProduceObject(4, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    return *transform;
}
}

TEST_F(TransformHierarchyTest, ScaleTypeFollowsTheLocalScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The edge cases sit around a tolerance of 0.0001: 1.00009 still counts as one, while 1.0001f
    // rounds to slightly more than 0.0001 above one and gives 2. With (-1, -1, 1) the two mirrored
    // axes cancel out, so it is plain non-uniform. NaN fails every ordered comparison and also
    // ends as 2.
    const ScaleTypeCase cases[] = {
        {Vector3f(1, 1, 1), 0},    {Vector3f(1, 1, 1.00009f), 0}, {Vector3f(1, 1, 1.0001f), 2}, {Vector3f(2, 2, 2), 1},
        {Vector3f(-1, -1, -1), 6}, {Vector3f(-2, -2, -2), 6},     {Vector3f(-1, -1, 1), 2},     {Vector3f(-1, 1, 1), 6},
        {Vector3f(1, 2, 3), 2},    {Vector3f(1, nan, 1), 2},
    };
    Transform& t = Root("T");
    for (const ScaleTypeCase& c : cases)
    {
        // One transform runs through the whole table, so the type must follow from the new scale
        // and not from the type before it.
        t.SetLocalScale(c.scale);
        EXPECT_EQ(t.GetScaleType(), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(TransformHierarchyTest, RootDepthAndAncestry)
{
    Transform& a = Root("A");
    Transform& b = Child("B", a);
    Transform& c = Child("C", b);
    EXPECT_EQ(&c.GetRoot(), &a);
    EXPECT_EQ(&a.GetRoot(), &a);
    // Depth counts the parents above: C has B and A, so 2, and a root has 0.
    EXPECT_EQ(c.GetDepth(), 2);
    EXPECT_EQ(a.GetDepth(), 0);
    // The possible descendant comes first and the possible ancestor second; swapping them, as two
    // lines below, turns the answer around.
    EXPECT_TRUE(IsChildOrSameTransform(c, a));
    EXPECT_TRUE(IsChildOrSameTransform(c, c));
    EXPECT_FALSE(IsChildOrSameTransform(a, c));
}

TEST_F(TransformHierarchyTest, ReparentingUnderOwnChildIsRefusedAndSendsNothing)
{
    Transform& p = Root("P", {kListenerClassID});
    Transform& c = Child("C", p, {kListenerClassID});
    Transform& g = Child("G", c, {kListenerClassID});
    TakeLog();
    // G is a grandchild of P, so accepting this would close the loop P, C, G, P, and walks up or
    // down the tree would not end. The refusal has to come before the first message goes out.
    EXPECT_FALSE(p.SetParent(&g));
    EXPECT_FALSE(p.SetParent(&p));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(p.GetParent(), nullptr);
    EXPECT_EQ(c.GetParent(), &p);
}

TEST_F(TransformHierarchyTest, ReparentingToTheCurrentParentMovesToTheEndAndSendsEverything)
{
    Transform& p = Root("P", {kObserverClassID});
    Transform& a = Child("A", p, {kListenerClassID});
    Child("B", p);
    Child("C", p);
    TakeLog();

    EXPECT_TRUE(a.SetParent(&p));
    EXPECT_THAT(ChildNames(p), ElementsAre("B", "C", "A"));
    // The mask is 32 alone because the world pose does not change. P is told twice, once as the
    // old parent and once as the new one.
    EXPECT_THAT(TakeLog(),
                ElementsAre("A:OnBeforeTransformParentChanged", "A:OnTransformChanged:32", "A:OnTransformParentChanged",
                            "P:OnTransformChildrenChanged", "P:OnTransformChildrenChanged"));
}

TEST_F(TransformHierarchyTest, ReparentingMessagesReachTheSubtreeAndBothParents)
{
    Transform& oldParent = Root("Old", {kObserverClassID});
    Transform& newParent = Root("New", {kObserverClassID});
    Transform& moved = Child("M", oldParent, {kObserverClassID});
    Child("K", moved, {kListenerClassID});
    TakeLog();

    // Keeping the local values under another parent can change the whole world pose, so K's mask
    // is 43, that is 32 + 8 + 2 + 1. The "before" message goes through the whole subtree first,
    // and the two parents are told last, the old one before the new.
    EXPECT_TRUE(moved.SetParent(&newParent, kLocalPositionStays));
    // The observer-only object still hears about its parent; the listener below also gets the mask.
    EXPECT_THAT(TakeLog(), ElementsAre("M:OnBeforeTransformParentChanged", "K:OnBeforeTransformParentChanged",
                                       "M:OnTransformParentChanged", "K:OnTransformChanged:43", "K:OnTransformParentChanged",
                                       "Old:OnTransformChildrenChanged", "New:OnTransformChildrenChanged"));
    EXPECT_THAT(ChildNames(oldParent), IsEmpty());
    EXPECT_THAT(ChildNames(newParent), ElementsAre("M"));
}

TEST_F(TransformHierarchyTest, WorldPositionStaysKeepsWorldValuesAndLocalPositionStaysKeepsLocalOnes)
{
    Transform& parent = Root("P");
    // Both scales are uniform on purpose: a non-uniform parent scale combined with a rotation
    // would shear the child, and its world scale could not be kept by a local scale.
    parent.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0.2f, 0.3f, -0.1f, 0.9f), Vector3f(2, 2, 2));
    Transform& child = Root("C");
    child.SetLocalTRS(Vector3f(-1, 0.5f, 2), Quaternionf(-0.4f, 0.1f, 0.3f, 0.8f), Vector3f(1.5f, 1.5f, 1.5f));

    const Vector3f position = child.GetPosition();
    const Quaternionf rotation = child.GetRotation();
    const Vector3f lossy = child.GetLossyScale();
    ASSERT_TRUE(child.SetParent(&parent, kWorldPositionStays));
    ExpectVectorNear(child.GetPosition(), position, 1e-5f);
    ExpectQuaternionNear(child.GetRotation(), rotation, 1e-6f);
    ExpectVectorNear(child.GetLossyScale(), lossy, 1e-5f);
    // World scale 1.5 under a parent scaled by 2 needs a local scale of 1.5 / 2 = 0.75.
    EXPECT_NEAR(child.GetLocalScale().x, 0.75f, 1e-6f);

    const Vector3f localPosition = child.GetLocalPosition();
    const Quaternionf localRotation = child.GetLocalRotation();
    const Vector3f localScale = child.GetLocalScale();
    ASSERT_TRUE(child.SetParent(nullptr, kLocalPositionStays));
    // Exact comparison is right here, since this mode leaves the local values alone and no
    // arithmetic touches them.
    EXPECT_EQ(child.GetLocalPosition(), localPosition);
    EXPECT_EQ(child.GetLocalRotation(), localRotation);
    EXPECT_EQ(child.GetLocalScale(), localScale);
}

namespace
{
// The hooks are plain functions with no test object to write to, so they share this log, separate
// from the message log.
std::vector<std::string>& RectHookLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// Fills in recognisable values. Restore prints the 9 and the 4, which shows that what was captured
// is what gets handed back.
void Capture(Transform& rect, Vector3f& position, RectTransformRect& r)
{
    position = Vector3f(7, 8, 9);
    r = RectTransformRect{1, 2, 3, 4};
    RectHookLog().push_back(std::string("capture:") + rect.GetName());
}

void Restore(Transform& rect, const Vector3f& position, const RectTransformRect& r)
{
    RectHookLog().push_back(std::string("restore:") + rect.GetName() + ":" + std::to_string((int)position.z) + ":" +
                            std::to_string((int)r.height));
}
}

TEST_F(TransformHierarchyTest, RectTransformsGoThroughTheCanvasHooksWhenFilled)
{
    Transform& parent = Root("P");
    GameObject* go = MakeSceneObject("R", nullptr, {}, false);
    // Registered by hand, because the object was not made through Root and would otherwise outlive
    // the test.
    m_Roots.push_back(go);
    // Swap the plain transform for the rect transform stand-in.
    Component* plain = go->GetComponentAtIndex(0);
    // The old transform leaves the container before it is destroyed, so the game object holds no
    // pointer to freed memory.
    go->EditComponentContainer().erase(go->EditComponentContainer().begin());
    DestroyObject(plain);
    Transform* rect = static_cast<Transform*>(ProduceObject(kRectTransformClassID, 0, kMemBaseObject, kCreateObjectDefault));
    rect->Reset();
    go->AttachComponent(*rect);
    ASSERT_EQ(go->QueryTransform(), rect);
    Transform& plainChild = Root("T");

    RectHookLog().clear();
    EXPECT_TRUE(rect->SetParent(&parent, kWorldPositionStays)); // nobody filled the hooks: skipped
    RectTransformHooksSlot().Fill({.captureBeforeReparent = &Capture, .restoreAfterReparent = &Restore});
    // Keeping the world position calls both hooks, the next call with local values calls the
    // capture alone, and the plain transform after that calls neither. That gives the three
    // entries expected below.
    EXPECT_TRUE(rect->SetParent(nullptr, kWorldPositionStays));
    EXPECT_TRUE(rect->SetParent(&parent, kLocalPositionStays));
    EXPECT_TRUE(plainChild.SetParent(&parent, kWorldPositionStays));
    // The slot is shared by the whole process, so it is emptied before the moves back to the root
    // and before other tests run.
    RectTransformHooksSlot().Clear();
    EXPECT_THAT(RectHookLog(), ElementsAre("capture:R", "restore:R:9:4", "capture:R"));
    EXPECT_TRUE(rect->SetParent(nullptr));
    EXPECT_TRUE(plainChild.SetParent(nullptr));
}

TEST_F(TransformHierarchyTest, SetParentIsRefusedWhileDestroying)
{
    Transform& parent = Root("P");
    Transform& child = Root("C");
    child.GetGameObjectPtr()->MarkDestroying();
    EXPECT_FALSE(child.SetParent(&parent));

    // A fresh object is needed for the second half: C is already being destroyed and would be
    // refused whatever the state of the parent.
    Transform& other = Root("O");
    parent.GetGameObjectPtr()->MarkDestroying();
    EXPECT_FALSE(other.SetParent(&parent));
    EXPECT_EQ(parent.GetChildrenCount(), 0);
}

TEST_F(TransformHierarchyTest, SetParentWhileTheParentDeactivatesReportsAnError)
{
    Transform& parent = Root("P");
    Transform& child = Child("C", parent, {kTestBehaviourClassID});
    TestBehaviour& behaviour =
        *static_cast<TestBehaviour*>(child.GetGameObjectPtr()->QueryComponentExactType(kTestBehaviourClassID));
    // If the behaviour were not in a manager, deactivation would not call RemoveFromManager and
    // the hook below would not run.
    ASSERT_TRUE(behaviour.IsAddedToManager());

    LogCapture capture;
    // Starts as true, so a false at the end proves that the hook ran and SetParent refused.
    bool result = true;
    // RemoveFromManager calls this in the middle of the parent's deactivation, the moment at which
    // the hierarchy must not change.
    behaviour.onRemove = [&](TestBehaviour&) { result = child.SetParent(nullptr); };
    parent.GetGameObjectPtr()->Deactivate(0);
    // The hook captures locals of this test by reference, so it must be gone before they are.
    behaviour.onRemove = nullptr;

    EXPECT_FALSE(result);
    EXPECT_EQ(child.GetParent(), &parent);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Cannot change GameObject hierarchy while activating or deactivating the parent.");
    EXPECT_EQ(capture.Entries()[0].mode, LogMode::Error);
}

TEST_F(TransformHierarchyTest, ReparentingUnderAnInactiveParentDeactivatesTheBehaviours)
{
    Transform& inactive = Root("P", {}, false);
    Transform& child = Root("C", {kTestBehaviourClassID});
    TestBehaviour& behaviour =
        *static_cast<TestBehaviour*>(child.GetGameObjectPtr()->QueryComponentExactType(kTestBehaviourClassID));
    ASSERT_TRUE(behaviour.IsAddedToManager());

    // C is active at first. Under an inactive parent it stops being active, and its behaviour
    // leaves the manager once.
    ASSERT_TRUE(child.SetParent(&inactive));
    EXPECT_FALSE(child.GetGameObjectPtr()->IsActive());
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.removeCount, 1);

    // Back at the root, so the destruction order of the fixture holds.
    ASSERT_TRUE(child.SetParent(nullptr));
    EXPECT_TRUE(behaviour.IsAddedToManager());
    // One add from the activation when C was built and one from the return to the root.
    EXPECT_EQ(behaviour.addCount, 2);
}

namespace
{
enum SiblingOp
{
    kFirst,
    kLast,
    kIndex
};

// One row of the table: the child to move, how to move it, the order afterwards, and whether the
// move is announced.
struct SiblingCase
{
    const char* moved;
    SiblingOp op;
    int index;
    std::vector<std::string> order;
    bool sent;
};
}

TEST_F(TransformHierarchyTest, SiblingOrderTable)
{
    // An index is the final place, counted with the moved child taken out: moving A to 2 leaves B,
    // C, D and inserts A before D. Asking for first or last, or for an index beyond either end,
    // stays silent when the child is already there, whereas an in-range index is announced even if
    // nothing moves.
    const SiblingCase cases[] = {
        {"A", kFirst, 0, {"A", "B", "C", "D"}, false},  {"C", kFirst, 0, {"C", "A", "B", "D"}, true},
        {"B", kLast, 0, {"A", "C", "D", "B"}, true},    {"D", kLast, 0, {"A", "B", "C", "D"}, false},
        {"B", kIndex, 1, {"A", "B", "C", "D"}, true}, // the current index still announces
        {"A", kIndex, 2, {"B", "C", "A", "D"}, true},   {"D", kIndex, 1, {"A", "D", "B", "C"}, true},
        {"A", kIndex, -3, {"A", "B", "C", "D"}, false}, // acts as first: already first
        {"D", kIndex, 99, {"A", "B", "C", "D"}, false}, // acts as last: already last
        {"C", kIndex, 3, {"A", "B", "D", "C"}, true},   {"B", kIndex, 0, {"B", "A", "C", "D"}, true},
    };
    for (const SiblingCase& c : cases)
    {
        Transform& parent = Root("P", {kObserverClassID});
        for (const char* name : {"A", "B", "C", "D"})
            Child(name, parent, {kListenerClassID});
        Transform* moved = nullptr;
        // The child is looked up by name, as the table names it. A name missing from the tree
        // would leave moved null.
        for (int i = 0; i < parent.GetChildrenCount(); i++)
            if (std::string(parent.GetChild(i)->GetName()) == c.moved)
                moved = parent.GetChild(i);
        TakeLog();

        if (c.op == kFirst)
            moved->SetAsFirstSibling();
        else if (c.op == kLast)
            moved->SetAsLastSibling();
        else
            moved->SetSiblingIndex(c.index);

        EXPECT_EQ(ChildNames(parent), c.order) << c.moved << " " << c.op << " " << c.index;
        std::vector<std::string> expected;
        // The siblings are listeners too and the parent is an observer, so the comparison also
        // shows that they hear nothing of the move.
        if (c.sent)
            expected = {std::string(c.moved) + ":OnTransformChanged:128", std::string(c.moved) + ":OnTransformParentChanged"};
        EXPECT_EQ(TakeLog(), expected) << c.moved << " " << c.op << " " << c.index;
        EXPECT_EQ(moved->GetSiblingIndex(), (int)(std::find(c.order.begin(), c.order.end(), c.moved) - c.order.begin()));
        // Destroys this row's tree, so the next row starts without it.
        TearDown();
    }
}

TEST_F(TransformHierarchyTest, SiblingChangeOfAnObjectWithoutListenersSendsNoMessage)
{
    Transform& parent = Root("P", {kObserverClassID});
    Child("A", parent, {kObserverClassID});
    Transform& b = Child("B", parent, {kObserverClassID});
    TakeLog();
    b.SetHasChanged(false);
    // The observer class handles OnTransformParentChanged, yet it is not sent here: a sibling move
    // sends its messages to objects that listen for OnTransformChanged. The changed flag is set
    // regardless.
    b.SetAsFirstSibling();
    EXPECT_THAT(ChildNames(parent), ElementsAre("B", "A"));
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_TRUE(b.GetHasChanged());
    EXPECT_EQ(Root("Lone").GetSiblingIndex(), 0);
}

TEST_F(TransformHierarchyTest, AChangeReachesEveryDescendantWithThePositionBit)
{
    Transform& root = Root("R", {kListenerClassID});
    Transform& a = Child("A", root, {kListenerClassID});
    Transform& b = Child("B", a, {kObserverClassID});
    Transform& c = Child("C", b, {kListenerClassID});
    Matrix4x4f m;
    for (Transform* t : {&root, &a, &b, &c})
    {
        // Computing the matrix makes the cache valid and the next line clears the flag, so the
        // checks after the edit can see both being changed.
        t->CalculateTransformMatrix(m);
        t->SetHasChanged(false);
    }
    TakeLog();

    root.SetLocalRotation(kTurn);
    // The turned object gets 2. Those below get 3, because a turn above them also moves them. B
    // does not handle this message and is missing from the log, but the walk still passes through
    // it to C.
    EXPECT_THAT(TakeLog(), ElementsAre("R:OnTransformChanged:2", "A:OnTransformChanged:3", "C:OnTransformChanged:3"));
    for (Transform* t : {&root, &a, &b, &c})
    {
        EXPECT_TRUE(t->GetHasChanged());
        EXPECT_FALSE(t->IsMatrixCacheValid());
    }

    a.SetLocalScale(Vector3f(2, 2, 2));
    // SetLocalScale announces 8 + 2 + 1 = 11 and not the scale bit alone. A and C are told
    // although their caches are still invalid from the turn before.
    EXPECT_THAT(TakeLog(), ElementsAre("A:OnTransformChanged:11", "C:OnTransformChanged:11"));
}

// A walk that found a subtree settled (caches invalid, changed flags set, nothing pending, no
// listeners) passes over it later; every edit below that can unsettle it must bring the walk back.
TEST_F(TransformHierarchyTest, WalksReturnToASettledSubtreeAfterAnEditBelowIt)
{
    // Each edit makes the leaf unsettled in a different way. The edits are plain function
    // pointers, so they work on the leaf they are given and capture nothing.
    struct EditCase
    {
        const char* name;
        void (*edit)(Transform& leaf);
        std::vector<std::string> messages; // of the announcing walk after the edit
    };
    const EditCase edits[] = {
        {"a world matrix computed",
         [](Transform& leaf) {
             Matrix4x4f m;
             leaf.CalculateTransformMatrix(m);
         },
         {}},
        {"a world position read", [](Transform& leaf) { leaf.GetPosition(); }, {}},
        {"the changed flag cleared", [](Transform& leaf) { leaf.SetHasChanged(false); }, {}},
        {"a deferred change", [](Transform& leaf) { leaf.SetLocalPositionDeferred(Vector3f(1, 0, 0)); }, {}},
        {"a change listener added",
         [](Transform& leaf) {
             Component* listener =
                 static_cast<Component*>(ProduceObject(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault));
             leaf.GetGameObjectPtr()->AttachComponent(*listener);
             Matrix4x4f m;
             leaf.CalculateTransformMatrix(m);
             // Drops what attaching the listener may have logged, so that the comparison sees the
             // later walk alone.
             SceneMessageLog().clear();
         },
         {"L:OnTransformChanged:3"}},
    };
    for (const EditCase& c : edits)
    {
        // Both kinds of walk can pass over a settled subtree, so each edit is tried with each of
        // them on a fresh tree.
        for (bool announce : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (announce ? ", announced" : ", invalidated"));
            Transform& root = Root("R", {kObserverClassID});
            Transform& mid = Child("M", root, {kObserverClassID});
            Transform& leaf = Child("L", mid, {kObserverClassID});
            // Twice: the second finds the subtree settled and passes over it.
            root.SendTransformChanged(kPositionChanged);
            root.SendTransformChanged(kPositionChanged);
            TakeLog();

            c.edit(leaf);
            if (announce)
                root.SendTransformChanged(kRotationChanged);
            else
                root.InvalidateMatrixCacheRecursive();
            // Invalidating caches sends no messages, whatever the edit was.
            EXPECT_EQ(TakeLog(), announce ? c.messages : std::vector<std::string>{});
            for (Transform* t : {&root, &mid, &leaf})
            {
                EXPECT_FALSE(t->IsMatrixCacheValid()) << t->GetName();
                EXPECT_TRUE(t->GetHasChanged()) << t->GetName();
                // Announcing is what clears pending changes. Plain invalidation makes no such
                // promise, so a deferred edit is not checked for it.
                if (announce)
                {
                    EXPECT_EQ(t->GetPendingChangeMask(), 0) << t->GetName();
                }
            }
        }
    }
}

// A reparenting change reaches the game objects of a settled subtree all the same.
TEST_F(TransformHierarchyTest, AParentChangeReachesASettledSubtree)
{
    Transform& root = Root("R", {kObserverClassID});
    Transform& mid = Child("M", root, {kObserverClassID});
    Child("L", mid, {kObserverClassID});
    Transform& other = Root("O", {kObserverClassID});
    root.SendTransformChanged(kPositionChanged);
    // The second walk finds the subtree settled, the state in which a walk for a plain change
    // would turn back early.
    root.SendTransformChanged(kPositionChanged);
    TakeLog();
    ASSERT_TRUE(mid.SetParent(&other));
    // Neither M nor L listens for changes, so no mask appears, but the hierarchy messages still
    // reach the leaf.
    EXPECT_THAT(TakeLog(),
                ElementsAre("M:OnBeforeTransformParentChanged", "L:OnBeforeTransformParentChanged", "M:OnTransformParentChanged",
                            "L:OnTransformParentChanged", "R:OnTransformChildrenChanged", "O:OnTransformChildrenChanged"));
}

TEST_F(TransformHierarchyTest, ListenerFlagFollowsTheGameObjectsComponents)
{
    Transform& plain = Root("Plain", {kObserverClassID});
    EXPECT_FALSE(plain.GetHasChangeListeners());
    Transform& heard = Root("Heard", {kListenerClassID});
    EXPECT_TRUE(heard.GetHasChangeListeners());

    Component* listener = static_cast<Component*>(ProduceObject(kListenerClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The listener is added to an object that is already active, so the flag has to be updated on
    // attaching and not just when the object is built.
    plain.GetGameObjectPtr()->AttachComponent(*listener);
    EXPECT_TRUE(plain.GetHasChangeListeners());
}

TEST_F(TransformHierarchyTest, DeferredChangesWaitForTheirAnnouncement)
{
    Transform& root = Root("R", {kListenerClassID});
    Transform& a = Child("A", root, {kListenerClassID});
    Transform& b = Child("B", a, {kListenerClassID});
    a.SetLocalRotation(kTurn);
    Matrix4x4f m;
    // Makes B's cache valid, so the checks below can tell a deferred change from an announced one.
    b.CalculateTransformMatrix(m);
    TakeLog();

    // Neither edit leaves anything pending: a move of 0.000001 is too small to count, and a
    // quaternion and its negation are the same rotation.
    b.SetLocalPositionDeferred(b.GetLocalPosition() + Vector3f(1e-6f, 0, 0));
    a.SetLocalRotationDeferred(-a.GetLocalRotation());
    EXPECT_EQ(b.GetPendingChangeMask(), 0);
    EXPECT_EQ(a.GetPendingChangeMask(), 0);

    b.SetLocalPositionDeferred(Vector3f(1, 0, 0));
    b.SetLocalScaleDeferred(Vector3f(-1, -1, -1));
    EXPECT_EQ(b.GetPendingChangeMask(), kPositionChanged | kScaleChanged);
    // The new values take effect at once, as the scale type shows. What waits is the invalidation
    // of the cache and the message.
    EXPECT_EQ(b.GetScaleType(), 6);
    EXPECT_TRUE(b.IsMatrixCacheValid());
    EXPECT_THAT(TakeLog(), IsEmpty());

    root.SendPendingTransformChanges();
    // The pending bits go out as one message: position 1 plus scale 8. R and A had nothing pending
    // and stay silent.
    EXPECT_THAT(TakeLog(), ElementsAre("B:OnTransformChanged:9"));
    EXPECT_EQ(b.GetPendingChangeMask(), 0);
    EXPECT_FALSE(b.IsMatrixCacheValid());
    ExpectQuaternionNear(a.GetLocalRotation(), kTurn, 1e-7f);

    a.SetLocalRotationDeferred(Quaternionf(0, 0, 0, 1));
    root.SendPendingTransformChanges();
    // The change of A alone is pending, but B is told as well, since the turn moves it.
    EXPECT_THAT(TakeLog(), ElementsAre("A:OnTransformChanged:2", "B:OnTransformChanged:3"));
}

TEST_F(TransformHierarchyTest, RemoveFromParentAnnouncesOnlyInModeOne)
{
    // Built without Root because the test destroys these objects itself, and the fixture must not
    // do so again.
    GameObject* parentObject = MakeSceneObject("P", nullptr, {kObserverClassID});
    Transform& parent = TransformOf(parentObject);
    Transform& a = Child("A", parent, {kListenerClassID});
    Transform& b = Child("B", parent, {kListenerClassID});
    Transform& c = Child("C", parent, {kListenerClassID});
    TakeLog();

    // This takes A out of the parent's list and announces it, but leaves A's own parent pointer in
    // place.
    a.RemoveFromParent(kWorldPositionStays);
    EXPECT_THAT(TakeLog(), ElementsAre("A:OnBeforeTransformParentChanged", "A:OnTransformChanged:32",
                                       "A:OnTransformParentChanged", "P:OnTransformChildrenChanged"));
    EXPECT_THAT(ChildNames(parent), ElementsAre("B", "C"));
    EXPECT_EQ(a.GetParent(), &parent); // the caller destroys it next

    // Mode 0 removes the child from the list without a message. Taking C before B also covers
    // removal from the end.
    c.RemoveFromParent(0);
    b.RemoveFromParent(0);
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(parent.GetChildrenCount(), 0);

    for (Transform* t : {&a, &b, &c})
    {
        // DestroySceneObject would otherwise follow the leftover pointer and try to erase a child
        // that the parent no longer lists.
        t->SetParentRaw(nullptr);
        DestroySceneObject(t->GetGameObjectPtr());
    }
    DestroySceneObject(parentObject);
}

TEST_F(TransformHierarchyTest, BroadcastGoesDepthFirstInSiblingOrder)
{
    Transform& root = Root("R", {kObserverClassID});
    Transform& a = Child("A", root, {kObserverClassID});
    Child("A1", a, {kObserverClassID});
    Child("B", root, {kObserverClassID});
    TakeLog();
    // The arguments carry no integer, so the entries end at the message name.
    MessageArgs args;
    root.BroadcastMessageAny(kOnTransformChildrenChanged, args);
    // A1 comes before B: a child's whole subtree is finished before its next sibling starts.
    EXPECT_THAT(TakeLog(), ElementsAre("R:OnTransformChildrenChanged", "A:OnTransformChildrenChanged",
                                       "A1:OnTransformChildrenChanged", "B:OnTransformChildrenChanged"));
}

TEST_F(TransformHierarchyTest, AwakeAnnouncesExceptAfterLoadingFromAFile)
{
    Transform& t = Root("T", {kListenerClassID});
    Matrix4x4f m;
    // Starts from a valid cache, which shows that loading from disk drops it even though nothing
    // is announced.
    t.CalculateTransformMatrix(m);
    TakeLog();
    t.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_FALSE(t.IsMatrixCacheValid());
    t.AwakeFromLoad(kDidLoadThreaded);
    EXPECT_THAT(TakeLog(), IsEmpty());
    t.AwakeFromLoad(kInstantiateOrStateChangeAwake);
    // The mask 75 is 64 on top of the full pose change, 8 + 2 + 1.
    EXPECT_THAT(TakeLog(), ElementsAre("T:OnTransformChanged:75"));
}

// ---- Load-time repair ----

TEST_F(TransformHierarchyTest, ConsistencyRepairsTheChildrenListAndTheValues)
{
    Transform& q = Root("Q");
    Transform& a = Child("A", q);
    Transform& other = Root("X");
    Transform& b = Child("B", other);
    Transform& gone = Root("Gone");
    // Once the object is destroyed, this ID leads to nothing, which is how a child that cannot be
    // loaded is produced.
    const InstanceID goneID = gone.GetInstanceID();
    DestroySceneObject(gone.GetGameObjectPtr());
    // Gone was the last root made, so this takes out its entry and the fixture does not destroy it
    // a second time.
    m_Roots.pop_back();

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TransformBytes bytes;
    // The list holds A three times, one dead ID, and B, which belongs to X. The pose has a zero
    // quaternion, an infinite x position and a NaN x scale.
    bytes.Pose(q.GetGameObjectPtr()->GetInstanceID(), Quaternionf(0, 0, 0, 0), Vector3f(inf, 1, 2), Vector3f(nan, 1, 1))
        .Children({a.GetInstanceID(), goneID, a.GetInstanceID(), b.GetInstanceID(), a.GetInstanceID()})
        .Reference(0);
    DeserializeObjectFromBytes(q, bytes.Get(), 0);
    // Reading keeps the list as stored, bad entries included; the repair is left to
    // CheckConsistency.
    ASSERT_EQ(q.GetChildrenCount(), 5);

    LogCapture capture;
    q.CheckConsistency();
    EXPECT_THAT(ChildNames(q), ElementsAre("A"));
    // A has two links too many but they are reported once, so five entries lead to three errors.
    ASSERT_EQ(capture.Count(), 3u);
    EXPECT_EQ(capture.Entries()[0].message,
              "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent");
    EXPECT_EQ(capture.Entries()[1].message, "CheckConsistency: Transform child can't be loaded");
    EXPECT_EQ(capture.Entries()[2].message, "CheckConsistency: Transform child has another parent");
    for (const CapturedLogEntry& entry : capture.Entries())
        EXPECT_EQ(entry.mode, LogMode::Error);

    // A zero quaternion has no direction to normalise and becomes the identity. In the vectors
    // just the bad component is set to 0, and the others keep their values.
    EXPECT_TRUE(q.GetLocalRotation() == Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(q.GetLocalPosition(), Vector3f(0, 1, 2));
    EXPECT_EQ(q.GetLocalScale(), Vector3f(0, 1, 1));
    EXPECT_EQ(b.GetParent(), &other);
}

TEST_F(TransformHierarchyTest, ConsistencyNormalisesTheRotationAndRelinksTheParent)
{
    Transform& parent = Root("P");
    Transform& orphan = Root("C");
    // The silent setter stores the quaternion as given. Its length is 5, so the repair must give
    // 3/5 = 0.6 and 4/5 = 0.8.
    orphan.SetLocalTRSSilently(Vector3f(0, 0, 0), Quaternionf(0, 0, 3, 4), Vector3f(1, 1, 1));
    // Sets one half of the link: C points to P, but P does not list C until the consistency check
    // adds it.
    orphan.SetParentRaw(&parent);
    orphan.CheckConsistency();
    ExpectQuaternionNear(orphan.GetLocalRotation(), Quaternionf(0, 0, 0.6f, 0.8f), 1e-7f);
    EXPECT_THAT(ChildNames(parent), ElementsAre("C"));
    // Leave the hierarchy as the fixture destroys it.
    parent.EraseChild(&orphan);
    // With both halves of the link undone, P and C are two separate roots again.
    orphan.SetParentRaw(nullptr);
}

// ---- Serialized form ----

TEST_F(TransformHierarchyTest, BinaryFormMatchesAnIndependentWriterAndReadsBackTagged)
{
    Transform& parent = Root("P");
    Transform& t = Child("T", parent);
    Transform& c1 = Child("C1", t);
    Transform& c2 = Child("C2", t);
    t.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(-1, -1, -1));

    std::vector<uint8_t> written;
    SerializeObjectToBytes(t, written, 0);
    TransformBytes expected;
    // The expected bytes are put together field by field, so an error shared by the engine's own
    // writer and reader would still show up.
    expected.Pose(t.GetGameObjectPtr()->GetInstanceID(), t.GetLocalRotation(), Vector3f(1, 2, 3), Vector3f(-1, -1, -1))
        .Children({c1.GetInstanceID(), c2.GetInstanceID()})
        .Reference(parent.GetInstanceID());
    EXPECT_EQ(written, expected.Get());

    Transform& copy = NewFreeTransform();
    DeserializeObjectFromBytes(copy, written, 0);
    // The scale type is not among the stored fields, so reading has to work it out again from the
    // scale (-1, -1, -1).
    EXPECT_EQ(copy.GetScaleType(), 6);
    EXPECT_EQ(copy.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(copy.GetChildrenCount(), 2);
    EXPECT_EQ(copy.GetChild(0), &c1);
    EXPECT_EQ(copy.GetChild(1), &c2);
    EXPECT_EQ(copy.GetParent(), &parent);
    // C1 and C2 belong to T and the copy merely lists them, so it lets go of them before it is
    // destroyed.
    copy.ClearChildrenRaw();
    DestroyObject(&copy);

    // An in-memory state copy carries no hierarchy.
    std::vector<uint8_t> state;
    SerializeObjectToBytes(t, state, kCopyObjectStateInMemory);
    // What remains is the pose: 16 bytes of rotation and 12 each for position and scale. The game
    // object, the children and the father are left out.
    EXPECT_EQ(state.size(), 40u);
}

TEST_F(TransformHierarchyTest, TypeTreeNamesEveryField)
{
    Transform& t = Root("T");
    TypeTree tree;
    BuildTypeTreeForObject(t, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "Transform");
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_Name + ":" + child.m_Type);
    // The order matters as much as the names, because it is the order in which the binary form
    // stores the fields.
    EXPECT_THAT(fields, ElementsAre("m_GameObject:PPtr<GameObject>", "m_LocalRotation:Quaternionf", "m_LocalPosition:Vector3f",
                                    "m_LocalScale:Vector3f", "m_Children:vector", "m_Father:PPtr<Transform>"));

    const TypeTree* rotation = FindTypeTreeNodeByPath(tree, "m_LocalRotation");
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->m_MetaFlag, 0x200800u);
    // Four floats, x to w, of 4 bytes each.
    EXPECT_EQ(rotation->m_ByteSize, 16);
    EXPECT_EQ(rotation->m_Children.size(), 4u);
    EXPECT_EQ(rotation->m_Children.back().m_Name, "w");
    const TypeTree* children = FindTypeTreeNodeByPath(tree, "m_Children");
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->m_MetaFlag, 0x10041u);
    const TypeTree* element = FindTypeTreeNodeByPath(tree, "m_Children.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "PPtr<Transform>");
    EXPECT_NE(FindTypeTreeNodeByPath(tree, "m_Children.Array.data.m_PathID"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Father")->m_MetaFlag, 0x10001u);

    // With the copy flag the tree must leave out the same hierarchy fields as the in-memory copy
    // does, or it would not describe those bytes.
    TypeTree copyTree;
    BuildTypeTreeForObject(t, copyTree, kCopyObjectStateInMemory);
    EXPECT_EQ(FindTypeTreeNodeByPath(copyTree, "m_Children"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(copyTree, "m_Father"), nullptr);
}

TEST_F(TransformHierarchyTest, RemappingMapsChildrenAndFatherAndStoresThemTagged)
{
    Transform& parent = Root("P");
    Transform& child = Root("C");
    Transform& t = NewFreeTransform();
    // Raw setters link one side only, so P and C do not know of this transform and need no
    // clean-up.
    t.SetParentRaw(&parent);
    t.AppendChildRaw(&child);

    RemapFunctorTempRemapTable::RemapTable table = {{parent.GetInstanceID(), 4000}, {child.GetInstanceID(), 5000}};
    // The table goes to the functor in ascending ID order. Which of the two objects has the lower
    // ID is not known here, hence the sort.
    std::sort(table.begin(), table.end());
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    t.TransferRemapPPtrs(remap);

    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(t, bytes, 0);
    TransformBytes expected;
    // No object is created under 4000 or 5000, so the result is checked in the serialized bytes
    // and not through GetChild or GetParent. The leading 0 stands for the absent game object.
    expected.Pose(0, t.GetLocalRotation(), t.GetLocalPosition(), t.GetLocalScale()).Children({5000}).Reference(4000);
    EXPECT_EQ(bytes, expected.Get());
    t.ClearChildrenRaw();
    DestroyObject(&t);
}

namespace
{
// A resource image file holding the given words; the file is gone once the image has it.
std::unique_ptr<ResourceImage> MakeResourceImage(const void* data, size_t size)
{
    // A writable array, because mkstemp replaces the X characters in place with the name it
    // picked.
    char path[] = "/tmp/norva-scene-resXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return nullptr;
    // A short write counts as failure and gives a null image, which callers must check for.
    const bool written = write(fd, data, size) == (ssize_t)size;
    close(fd);
    std::unique_ptr<ResourceImage> image = written ? std::make_unique<ResourceImage>(path, false) : nullptr;
    unlink(path);
    return image;
}

// Attaches a read transfer to bytes whose children list is stored in the CPU image.
void AttachWithResourceImage(BinaryReadTransfer& transfer, MemoryCacheReader& reader, size_t size, ResourceImage& image)
{
    // The transfer goes on using the reader and the image after this returns, so both must outlive
    // the read.
    transfer.GetCachedReader().Attach(&reader, 0, size);
    ResourceImageSet images;
    images.images[kResourceImageCPU] = &image;
    transfer.GetCachedReader().SetResourceImageSet(images);
    transfer.GetCachedReader().SetActiveResourceImage(kResourceImageCPU);
}
}

TEST_F(TransformHierarchyTest, ChildrenFromAResourceImageAreCopiedIntoOwnedMemory)
{
    Transform& a = Root("A");
    Transform& b = Root("B");
    // The first word is filler. The list starts 4 bytes in, so a read that ignored the offset
    // would pick up the filler as a child.
    const int32_t entries[] = {0x7A7A7A7A, a.GetInstanceID(), b.GetInstanceID()};
    std::unique_ptr<ResourceImage> imageFile = MakeResourceImage(entries, sizeof(entries));
    ASSERT_NE(imageFile, nullptr);
    ResourceImage& image = *imageFile;
    ASSERT_EQ(image.GetSize(), sizeof(entries));

    TransformBytes stream;
    // In place of the children themselves the stream holds a count of 2 and a byte offset of 4
    // into the image.
    stream.Pose(0, Quaternionf(0, 0, 0, 1), Vector3f(0, 0, 0), Vector3f(1, 1, 1)).Int(2).Int(4).Reference(0);
    std::vector<uint8_t> bytes = stream.Get();
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer(0);
    AttachWithResourceImage(transfer, reader, bytes.size(), image);

    Transform& t = NewFreeTransform();
    t.TransferRead(transfer);
    // Having consumed the whole stream shows that the father after the list was read from the
    // right place.
    EXPECT_EQ(transfer.GetCachedReader().Detach(), bytes.size());
    EXPECT_EQ(transfer.GetCachedReader().GetActiveResourceImage(), nullptr);
    ASSERT_EQ(t.GetChildrenCount(), 2);
    EXPECT_EQ(t.GetChild(0), &a);
    EXPECT_EQ(t.GetChild(1), &b);
    // Resolving stored addresses in the transform's own list; the image is untouched.
    EXPECT_EQ(std::memcmp(image.GetData(), entries, sizeof(entries)), 0);
    // The list grows like any owned list.
    t.AppendChildRaw(&a);
    // Appending works because the list is the transform's own memory; a list still pointing into
    // the image could not grow.
    EXPECT_EQ(t.GetChildrenCount(), 3);
    t.ClearChildrenRaw();
    DestroyObject(&t);
}

TEST_F(TransformHierarchyTest, ChildrenFromAResourceImageOutOfRangeAreDropped)
{
    const int32_t entries[] = {1, 2};
    std::unique_ptr<ResourceImage> imageFile = MakeResourceImage(entries, sizeof(entries));
    ASSERT_NE(imageFile, nullptr);
    ResourceImage& image = *imageFile;

    TransformBytes stream;
    // Asks for 1000 entries from offset 4, that is 4000 bytes, while the image holds 8 bytes in
    // all.
    stream.Pose(0, Quaternionf(0, 0, 0, 1), Vector3f(0, 0, 0), Vector3f(1, 1, 1)).Int(1000).Int(4).Reference(0);
    std::vector<uint8_t> bytes = stream.Get();
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer(0);
    AttachWithResourceImage(transfer, reader, bytes.size(), image);

    LogCapture capture;
    Transform& t = NewFreeTransform();
    t.TransferRead(transfer);
    transfer.GetCachedReader().Detach();
    // The list ends up empty and not cut down to the one entry that would fit, and the problem is
    // logged once.
    EXPECT_EQ(t.GetChildrenCount(), 0);
    EXPECT_EQ(capture.Count(), 1u);
    DestroyObject(&t);
}
