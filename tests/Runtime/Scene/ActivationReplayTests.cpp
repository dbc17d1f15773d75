// Activation walks that follow the visiting order an earlier walk from the same root
// recorded: callbacks that change the hierarchy, the component lists or destroy objects
// mid-walk hand the rest to the walk that reads the child lists, so a replayed walk sends
// what a reading one sends, in the same order.
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Objects/ClassIDs.h"
#include "tests/Support/LogCapture.h"
#include "tests/Runtime/Scene/TransformTestHelpers.h"

namespace
{
typedef SceneTest ActivationReplayTest;

// G, its child P, P's children C1 and C2, C2's child D, and a separate root O with its
// child OC; each has a test behaviour that logs its removal from the manager, C1 two.
struct ReplayObjects
{
    GameObject* g;
    GameObject* p;
    GameObject* c1;
    GameObject* c2;
    GameObject* d;
    GameObject* o;
    GameObject* oc;
};
ReplayObjects s_Objects;
std::vector<std::string> s_Removed;

TestBehaviour& BehaviourOf(GameObject* gameObject)
{
    return *static_cast<TestBehaviour*>(gameObject->QueryComponentExactType(kTestBehaviourClassID));
}

void LogRemovals(TestBehaviour& behaviour, const std::string& label)
{
    behaviour.label = label;
    behaviour.onRemove = [](TestBehaviour& self) { s_Removed.push_back(self.label); };
}

TestBehaviour& AddBehaviour(GameObject* gameObject, const std::string& label)
{
    Component* component = static_cast<Component*>(ProduceObject(kTestBehaviourClassID, 0, kMemBaseObject, kCreateObjectDefault));
    component->Reset();
    gameObject->AttachComponent(*component);
    TestBehaviour& behaviour = *static_cast<TestBehaviour*>(component);
    LogRemovals(behaviour, label);
    return behaviour;
}

struct ReplayCase
{
    const char* name;
    // Run once, from C1's removal while G deactivates.
    void (*action)();
    std::vector<std::string> removed;
    // Active in the hierarchy afterwards, of D and OC.
    bool dActive;
    bool ocActive;
};

const ReplayCase kCases[] = {
    {"nothing changes", [] {}, {"C1", "C1b", "D", "C2", "P", "G"}, false, true},
    {"the walked parent is deactivated", [] { s_Objects.p->Deactivate(0); }, {"C1", "C1b", "D", "C2", "P", "G"}, false, true},
    {"a sibling not walked yet is deactivated",
     [] { s_Objects.c2->Deactivate(0); },
     {"C1", "D", "C2", "C1b", "P", "G"},
     false,
     true},
    {"a child not walked yet moves to another root",
     [] { TransformOf(s_Objects.d).SetParent(&TransformOf(s_Objects.o)); },
     {"C1", "C1b", "C2", "P", "G"},
     true,
     true},
    {"another root's child moves below a sibling not walked yet",
     [] { TransformOf(s_Objects.oc).SetParent(&TransformOf(s_Objects.c2)); },
     {"C1", "C1b", "D", "OC", "C2", "P", "G"},
     false,
     false},
    {"a child not walked yet is destroyed",
     [] {
         TestBehaviour& doomed = BehaviourOf(s_Objects.d);
         doomed.onRemove = nullptr;
         DestroySceneObject(s_Objects.d);
         s_Objects.d = nullptr;
     },
     {"C1", "C1b", "C2", "P", "G"},
     false,
     true},
    {"a component is added to a sibling not walked yet",
     [] { AddBehaviour(s_Objects.c2, "C2+"); },
     {"C1", "C1b", "D", "C2", "C2+", "P", "G"},
     false,
     true},
    {"a sibling's component not walked yet is removed",
     [] {
         GameObject& c2 = *s_Objects.c2;
         Component* removed = c2.QueryComponentExactType(kTestBehaviourClassID);
         static_cast<TestBehaviour*>(removed)->onRemove = nullptr;
         c2.RemoveComponentAtIndex(c2.FindComponentIndex(removed));
         DestroyObject(removed);
     },
     {"C1", "C1b", "D", "P", "G"},
     false,
     true},
    {"a child not walked yet is moved",
     [] { TransformOf(s_Objects.d).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f)); },
     {"C1", "C1b", "D", "C2", "P", "G"},
     false,
     true},
    {"a later component of the deactivating game object is removed",
     [] {
         GameObject& c1 = *s_Objects.c1;
         Component* removed = c1.GetComponentAtIndex(2);
         static_cast<TestBehaviour*>(removed)->onRemove = nullptr;
         c1.RemoveComponentAtIndex(2);
         DestroyObject(removed);
     },
     {"C1", "D", "C2", "P", "G"},
     false,
     true},
    {"a component is added to the deactivating game object",
     [] { AddBehaviour(s_Objects.c1, "C1+"); },
     {"C1", "C1b", "D", "C2", "P", "G"},
     false,
     true},
};
}

// Each case runs twice: with the walk reading the child lists (a transform edit just before
// drops what the last walk recorded), and with the walk following the order recorded by
// the toggle just before. Both send the same removals, in the same order.
TEST_F(ActivationReplayTest, CallbacksMidWalkHandTheRestToTheReadingWalk)
{
    for (const ReplayCase& c : kCases)
        for (bool replayed : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (replayed ? ", replayed" : ", read"));
            ReplayObjects& w = s_Objects;
            Transform& g = Root("G", {kTestBehaviourClassID});
            w.g = g.GetGameObjectPtr();
            w.p = Child("P", g, {kTestBehaviourClassID}).GetGameObjectPtr();
            w.c1 = Child("C1", TransformOf(w.p), {kTestBehaviourClassID, kTestBehaviourClassID}).GetGameObjectPtr();
            w.c2 = Child("C2", TransformOf(w.p), {kTestBehaviourClassID}).GetGameObjectPtr();
            w.d = Child("D", TransformOf(w.c2), {kTestBehaviourClassID}).GetGameObjectPtr();
            Transform& o = Root("O", {kTestBehaviourClassID});
            w.o = o.GetGameObjectPtr();
            w.oc = Child("OC", o, {kTestBehaviourClassID}).GetGameObjectPtr();
            const std::pair<GameObject*, const char*> labels[] = {{w.g, "G"}, {w.p, "P"}, {w.c1, "C1"}, {w.c2, "C2"},
                                                                  {w.d, "D"}, {w.o, "O"}, {w.oc, "OC"}};
            for (const auto& [gameObject, label] : labels)
                LogRemovals(BehaviourOf(gameObject), label);
            LogRemovals(*static_cast<TestBehaviour*>(w.c1->GetComponentAtIndex(2)), "C1b");

            // Both directions once: the second walk follows the first one's record.
            w.g->Deactivate(0);
            w.g->Activate();
            if (!replayed)
            {
                Transform* edit =
                    static_cast<Transform*>(ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
                DestroyObject(edit);
            }
            s_Removed.clear();
            static bool s_Done;
            static void (*s_Action)();
            s_Done = false;
            s_Action = c.action;
            BehaviourOf(w.c1).onRemove = [](TestBehaviour& self) {
                s_Removed.push_back(self.label);
                if (!s_Done)
                {
                    s_Done = true;
                    s_Action();
                }
            };

            LogCapture capture;
            const uint64_t replaysBefore = GetReplayedActivationWalks();
            w.g->Deactivate(0);
            EXPECT_EQ(GetReplayedActivationWalks() - replaysBefore, replayed ? 1u : 0u);
            EXPECT_EQ(s_Removed, c.removed);
            EXPECT_EQ(capture.Count(), 0u);
            for (GameObject* gameObject : {w.g, w.p, w.c1, w.c2})
            {
                EXPECT_FALSE(gameObject->IsActive()) << gameObject->GetName();
                EXPECT_FALSE(gameObject->IsActivating()) << gameObject->GetName();
                EXPECT_FALSE(gameObject->GetActiveNode().IsInList()) << gameObject->GetName();
            }
            if (w.d != nullptr)
            {
                EXPECT_EQ(w.d->IsActive(), c.dActive);
            }
            EXPECT_EQ(w.oc->IsActive(), c.ocActive);
            EXPECT_EQ(BehaviourOf(w.oc).IsAddedToManager(), c.ocActive);

            // Activation follows what the deactivation left, recorded or read: both leave every
            // object in the same state.
            BehaviourOf(w.c1).onRemove = nullptr;
            w.g->Activate();
            std::vector<std::string> states;
            for (const auto& [gameObject, label] : labels)
                if (gameObject != labels[4].first || w.d != nullptr)
                {
                    std::string state = std::string(label) + (gameObject->IsActive() ? " active" : " inactive") +
                                        (gameObject->GetActiveNode().IsInList() ? " listed" : "");
                    for (int i = 0; i < gameObject->GetComponentCount(); i++)
                        if (gameObject->GetComponentClassIDAtIndex(i) == kTestBehaviourClassID)
                            state += static_cast<TestBehaviour*>(gameObject->GetComponentAtIndex(i))->IsAddedToManager()
                                         ? " added"
                                         : " out";
                    states.push_back(state);
                }
            static std::vector<std::string> s_ReadStates;
            if (!replayed)
                s_ReadStates = states;
            else
                EXPECT_EQ(states, s_ReadStates);
            EXPECT_TRUE(w.g->IsActive());

            // Destroyed by its case, D is not reached.
            for (const auto& [gameObject, label] : labels)
                if (gameObject != labels[4].first || w.d != nullptr)
                    for (int i = 0; i < gameObject->GetComponentCount(); i++)
                        if (gameObject->GetComponentClassIDAtIndex(i) == kTestBehaviourClassID)
                            static_cast<TestBehaviour*>(gameObject->GetComponentAtIndex(i))->onRemove = nullptr;
            TearDown();
        }
}

// A walk that follows a record sends what the first one did, in both directions, and
// an edit of the hierarchy since (a child added) makes the next walk read the lists.
TEST_F(ActivationReplayTest, ARecordServesWhileNothingChangesAndAnEditDropsIt)
{
    Transform& g = Root("G", {kTestBehaviourClassID});
    Transform& a = Child("A", g, {kTestBehaviourClassID});
    Child("B", a, {kTestBehaviourClassID});
    for (GameObject* gameObject : {g.GetGameObjectPtr(), a.GetGameObjectPtr(), a.GetChild(0)->GetGameObjectPtr()})
        LogRemovals(BehaviourOf(gameObject), gameObject->GetName());

    const uint64_t before = GetReplayedActivationWalks();
    for (int round = 0; round < 3; round++)
    {
        s_Removed.clear();
        g.GetGameObjectPtr()->Deactivate(0);
        EXPECT_EQ(s_Removed, (std::vector<std::string>{"B", "A", "G"}));
        g.GetGameObjectPtr()->Activate();
        EXPECT_TRUE(BehaviourOf(a.GetChild(0)->GetGameObjectPtr()).IsAddedToManager());
    }
    // The first deactivation records, the five walks after it follow the record.
    EXPECT_EQ(GetReplayedActivationWalks() - before, 5u);

    // Poses and matrix caches are no part of the order: moving a transform and reading its
    // world position keep the record, and the awakes follow the move.
    a.SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(a.GetChild(0)->GetPosition().y, 1.0f);
    s_Removed.clear();
    g.GetGameObjectPtr()->Deactivate(0);
    g.GetGameObjectPtr()->Activate();
    EXPECT_EQ(s_Removed, (std::vector<std::string>{"B", "A", "G"}));
    EXPECT_EQ(GetReplayedActivationWalks() - before, 7u);
    EXPECT_EQ(a.GetChild(0)->GetPosition().y, 1.0f);

    Transform& extra = Child("E", a, {kTestBehaviourClassID});
    LogRemovals(BehaviourOf(extra.GetGameObjectPtr()), "E");
    s_Removed.clear();
    const uint64_t beforeEdit = GetReplayedActivationWalks();
    g.GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(GetReplayedActivationWalks(), beforeEdit);
    EXPECT_EQ(s_Removed, (std::vector<std::string>{"B", "E", "A", "G"}));
    g.GetGameObjectPtr()->Activate();
    EXPECT_EQ(GetReplayedActivationWalks(), beforeEdit + 1);
    EXPECT_TRUE(BehaviourOf(extra.GetGameObjectPtr()).IsAddedToManager());
    for (GameObject* gameObject :
         {g.GetGameObjectPtr(), a.GetGameObjectPtr(), a.GetChild(0)->GetGameObjectPtr(), extra.GetGameObjectPtr()})
        BehaviourOf(gameObject).onRemove = nullptr;
}

// A game object with more components than a record entry counts is not recorded: every walk
// below its root reads the lists, and each of its components is deactivated and woken again
// every time.
TEST_F(ActivationReplayTest, AComponentListLongerThanAnEntryCountsIsReadEveryWalk)
{
    Transform& g = Root("G");
    GameObject& many = *Child("M", g).GetGameObjectPtr();
    const int kBehaviours = UINT16_MAX + 1;
    std::vector<TestBehaviour*> behaviours;
    for (int i = 0; i < kBehaviours; i++)
    {
        Component* component =
            static_cast<Component*>(ProduceObject(kTestBehaviourClassID, 0, kMemBaseObject, kCreateObjectDefault));
        component->Reset();
        many.AppendComponentEntry(*component);
        behaviours.push_back(static_cast<TestBehaviour*>(component));
    }

    const uint64_t before = GetReplayedActivationWalks();
    for (int round = 1; round <= 3; round++)
    {
        g.GetGameObjectPtr()->Deactivate(0);
        g.GetGameObjectPtr()->Activate();
        int toggled = 0;
        for (TestBehaviour* behaviour : behaviours)
            if (behaviour->IsAddedToManager() && behaviour->addCount == round && behaviour->removeCount == round - 1)
                toggled++;
        EXPECT_EQ(toggled, kBehaviours) << "round " << round;
    }
    EXPECT_EQ(GetReplayedActivationWalks(), before);

    // From the end: the usual teardown erases from the front of the list.
    GameObject::Container& components = many.EditComponentContainer();
    while (components.size() > 1)
    {
        Component* last = static_cast<Component*>(components.back().component.GetResolvedObject());
        components.pop_back();
        DestroyObject(last);
    }
}
