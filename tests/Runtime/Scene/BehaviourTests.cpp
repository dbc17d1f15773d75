// Behaviours and their update managers: registration follows enabled and
// active, and passes stay ordered while behaviours join and leave mid-pass.
#include <memory>
#include "Runtime/Objects/ChangeEpochs.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "tests/Runtime/Scene/TransformTestHelpers.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Test behaviours append their label and phase, such as "A:update", to the one m_Calls list of the
// fixture, so call order can be compared as plain strings whichever manager made the calls.
class BehaviourTest : public SceneTest
{
protected:
    // A behaviour on its own game object, joined to the manager at the index (when active and enabled).
    TestBehaviour& Make(const char* label, BaseBehaviourManager& manager, int queueIndex, bool enabled = true, bool active = true)
    {
        // The root starts inactive, so the manager, index and log are in place before anything can
        // register. Activating first would join the behaviour before its manager and queue index
        // were set.
        Transform& t = Root(label, {kTestBehaviourClassID}, false);
        TestBehaviour& b = *static_cast<TestBehaviour*>(t.GetGameObjectPtr()->QueryComponentExactType(kTestBehaviourClassID));
        b.manager = &manager;
        b.queueIndex = queueIndex;
        b.label = label;
        b.calls = &m_Calls;
        b.SetEnabled(enabled);
        if (active)
            t.GetGameObjectPtr()->Activate();
        return b;
    }
    // Clears the log before updating, so the result holds the calls of this pass alone. It returns
    // a copy, which lets a caller keep one pass while the next refills the list.
    std::vector<std::string> Pass(BaseBehaviourManager& manager)
    {
        m_Calls.clear();
        manager.Update();
        return m_Calls;
    }

    std::vector<std::string> m_Calls;
};
}

TEST_F(BehaviourTest, RegistrationFollowsEnabledAndActive)
{
    TestBehaviour& b = Make("B", GetBehaviourManager(), 0);
    EXPECT_TRUE(b.IsAddedToManager());
    EXPECT_EQ(b.addCount, 1);

    b.SetEnabled(false);
    // Disabling twice checks that a repeat is not a second removal: removeCount stays at 1.
    b.SetEnabled(false);
    EXPECT_FALSE(b.IsAddedToManager());
    EXPECT_EQ(b.removeCount, 1);
    EXPECT_EQ(b.addCount, 1);

    // Enabled while its game object is inactive, so only the flag changes. Registration needs both
    // conditions, and the activation below supplies the second one.
    TestBehaviour& idle = Make("Idle", GetBehaviourManager(), 0, false, false);
    idle.SetEnabled(true);
    EXPECT_TRUE(idle.GetEnabled());
    EXPECT_FALSE(idle.IsAddedToManager());
    EXPECT_EQ(idle.addCount, 0);

    // Activating the game object adds it; deactivating removes it.
    idle.GetGameObjectPtr()->Activate();
    EXPECT_TRUE(idle.IsAddedToManager());
    idle.GetGameObjectPtr()->Deactivate(0);
    EXPECT_FALSE(idle.IsAddedToManager());
    EXPECT_EQ(idle.addCount, 1);
    EXPECT_EQ(idle.removeCount, 1);
    EXPECT_THAT(Pass(GetBehaviourManager()), IsEmpty());
}

TEST_F(BehaviourTest, BehavioursChangedMidPassFollowTheQueueRules)
{
    BehaviourManager manager;
    TestBehaviour& a = Make("A", manager, 0);
    TestBehaviour& b = Make("B", manager, 0);
    TestBehaviour& c = Make("C", manager, 0);
    // D waits disabled at index -5, ahead of the others at 0, so that it can join at an index the
    // pass has already gone by.
    TestBehaviour& d = Make("D", manager, -5, false);
    (void)a;

    // During B's call, C leaves before its turn and is not called. D joins at -5 while the pass is
    // at 0, so it has to wait: the next pass starts with D and still lacks C.
    b.onCall = [&](TestBehaviour&) {
        c.SetEnabled(false);
        d.SetEnabled(true);
    };
    EXPECT_THAT(Pass(manager), ElementsAre("A:update", "B:update"));
    b.onCall = nullptr;
    EXPECT_THAT(Pass(manager), ElementsAre("D:update", "A:update", "B:update"));
}

TEST_F(BehaviourTest, ABehaviourThatDisablesItselfLeavesNoGap)
{
    BehaviourManager manager;
    Make("A", manager, 0);
    TestBehaviour& b = Make("B", manager, 0);
    Make("C", manager, 0);
    b.onCall = [](TestBehaviour& self) { self.SetEnabled(false); };
    // B unlinks itself while it is being called, and the pass must still find C after it.
    EXPECT_THAT(Pass(manager), ElementsAre("A:update", "B:update", "C:update"));
    EXPECT_THAT(Pass(manager), ElementsAre("A:update", "C:update"));
    b.onCall = nullptr;
    b.SetEnabled(true);
    // Enabling again appends to the end of index 0 and does not restore the old place between A
    // and C.
    EXPECT_THAT(Pass(manager), ElementsAre("A:update", "C:update", "B:update"));
}

TEST_F(BehaviourTest, ABehaviourThatRejoinsDuringItsCallMovesToTheEnd)
{
    BehaviourManager manager;
    Make("A", manager, 0);
    TestBehaviour& b = Make("B", manager, 0);
    Make("C", manager, 0);
    TestBehaviour& e = Make("E", manager, 3);
    b.onCall = [&](TestBehaviour& self) {
        // Works on the list node directly, so the enabled flag and the game object play no part. B
        // ends up behind C while C is still to be called, yet the pass must not call B a second
        // time.
        BaseBehaviourManager::RemoveBehaviour(self.node);
        manager.AddBehaviour(self.node, 0);
        self.onCall = nullptr;
    };
    // Leaving and joining again after its turn keeps it at the end.
    e.onCall = [&](TestBehaviour&) {
        // E sits at index 3, so all of index 0 has had its turn by now. B is already last there
        // and lands last again, which gives A, C, B and then E in the next pass.
        b.SetEnabled(false);
        b.SetEnabled(true);
    };
    EXPECT_THAT(Pass(manager), ElementsAre("A:update", "B:update", "C:update", "E:update"));
    e.onCall = nullptr;
    EXPECT_THAT(Pass(manager), ElementsAre("A:update", "C:update", "B:update", "E:update"));
}

TEST_F(BehaviourTest, EachManagerCallsItsPhase)
{
    FixedBehaviourManager fixed;
    LateBehaviourManager late;
    UpdateManager update;
    Make("F", fixed, -1);
    Make("L", late, 0);
    Make("U", update, 0);
    EXPECT_THAT(Pass(fixed), ElementsAre("F:fixed"));
    EXPECT_THAT(Pass(late), ElementsAre("L:late"));
    EXPECT_THAT(Pass(update), ElementsAre("U:update"));
}

TEST_F(BehaviourTest, AnIndexKeepsItsListsWhenEmptied)
{
    BehaviourManager manager;
    TestBehaviour& b = Make("B", manager, 7);
    // Joining creates the entry for index 7, and leaving empties it without erasing it. Index 0
    // was not used, so it has no entry.
    EXPECT_TRUE(manager.HasQueueIndex(7));
    b.SetEnabled(false);
    EXPECT_TRUE(manager.HasQueueIndex(7));
    EXPECT_FALSE(manager.HasQueueIndex(0));
    EXPECT_THAT(Pass(manager), IsEmpty());
}

TEST_F(BehaviourTest, AManagerThatGoesAwayUnlinksItsBehaviours)
{
    auto manager = std::make_unique<BehaviourManager>();
    TestBehaviour& active = Make("Active", *manager, 0);
    manager->Update();
    // Joins after the last update, so the manager goes away holding one behaviour that has been
    // through a pass and one that has not. Both must be unlinked.
    TestBehaviour& pending = Make("Pending", *manager, 1);
    ASSERT_TRUE(active.node.IsInList());
    ASSERT_TRUE(pending.node.IsInList());

    manager.reset();
    EXPECT_FALSE(active.node.IsInList());
    EXPECT_FALSE(pending.node.IsInList());
    // Leaving later touches no freed list head.
    active.SetEnabled(false);
    // The removal still runs once for each behaviour, although its node was already out of the
    // list.
    pending.GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(active.removeCount, 1);
    EXPECT_EQ(pending.removeCount, 1);
}

namespace
{
// A runner that makes the first calls of a pass itself from the list as it stood,
// without Next, as a replaying runner does, then leaves the rest to the manager.
std::vector<Behaviour*> g_Order;
int g_CalledByRunner = 0;

// Calls entries of g_Order until the limit, the end of the order or a moved epoch stops it. With
// five entries and a limit of 5, a change made by C, the third, ends the loop at called = 3, and
// SkipCalled passes the manager the order and that count so it can go on from there.
void CallFirstThenSkip(BehaviourPass& pass)
{
    const int count = static_cast<int>(g_Order.size());
    const uint32_t epoch = gUpdatePassEpoch.Get();
    int called = 0;
    // Until something changes: later entries may be gone by then.
    while (called < g_CalledByRunner && called < count && gUpdatePassEpoch.Get() == epoch)
        pass.Call(*g_Order[called++]);
    // With every entry called there is nothing to hand over, so the pass is only closed. A limit
    // of 2 takes the other branch with called = 2.
    if (called == count)
        pass.Finish();
    else
        pass.SkipCalled(g_Order.data(), count, called);
}

// The change is a plain function pointer, so its lambdas cannot capture and receive the behaviours
// as arguments. C is left out because it is the one making the change.
struct SkipCase
{
    const char* name;
    int calledByRunner;
    // What C's call does to A, B, D and E.
    void (*change)(TestBehaviour& a, TestBehaviour& b, TestBehaviour& d, TestBehaviour& e);
};

const SkipCase kSkipCases[] = {
    {"nothing changes, every call by the runner", 5, [](TestBehaviour&, TestBehaviour&, TestBehaviour&, TestBehaviour&) {}},
    {"nothing changes, two calls by the runner", 2, [](TestBehaviour&, TestBehaviour&, TestBehaviour&, TestBehaviour&) {}},
    {"a later one disabled, an earlier one disabled and enabled", 5,
     [](TestBehaviour& a, TestBehaviour&, TestBehaviour& d, TestBehaviour&) {
         d.SetEnabled(false);
         a.SetEnabled(false);
         a.SetEnabled(true);
     }},
    {"the last one leaves and joins again, the first one leaves", 5,
     [](TestBehaviour& a, TestBehaviour&, TestBehaviour&, TestBehaviour& e) {
         e.SetEnabled(false);
         e.SetEnabled(true);
         a.SetEnabled(false);
     }},
    {"every other one leaves", 4,
     [](TestBehaviour& a, TestBehaviour& b, TestBehaviour& d, TestBehaviour& e) {
         a.SetEnabled(false);
         b.SetEnabled(false);
         d.SetEnabled(false);
         e.SetEnabled(false);
     }},
};
}

TEST_F(BehaviourTest, ARunnerThatCallsTheFirstBehavioursLeavesTheRestInOrder)
{
    // The slot outlives this test, so whatever runner it held is kept here and put back after each
    // run.
    const BehaviourPassRunner saved = BehaviourPassRunnerSlot().Table();
    for (const SkipCase& skip : kSkipCases)
    {
        std::vector<std::string> passes[2];
        // Run 0 leaves both passes to the manager and is the reference. Run 1 gives the first pass
        // to the runner.
        for (int byRunner = 0; byRunner < 2; ++byRunner)
        {
            // A new manager for each run: the previous one unlinked its behaviours when it went
            // out of scope, so they cannot show up in this run's passes.
            BehaviourManager manager;
            TestBehaviour& a = Make("A", manager, 0);
            TestBehaviour& b = Make("B", manager, 0);
            TestBehaviour& c = Make("C", manager, 0);
            TestBehaviour& d = Make("D", manager, 0);
            TestBehaviour& e = Make("E", manager, 0);
            // Puts the five through one pass before their order is written down, so g_Order
            // describes a list with no fresh joiners.
            Pass(manager);
            g_Order = {&a, &b, &c, &d, &e};
            g_CalledByRunner = skip.calledByRunner;
            bool changed = false;
            c.onCall = [&](TestBehaviour&) {
                // Limits the change to C's first call. Without it the second pass would alter the
                // list again and no longer show what the first one left.
                if (!changed)
                    skip.change(a, b, d, e);
                changed = true;
            };
            // The runner's pass, then one by the manager alone: the list it left.
            for (int pass = 0; pass < 2; ++pass)
            {
                if (byRunner != 0 && pass == 0)
                    BehaviourPassRunnerSlot().Fill({.run = &CallFirstThenSkip});
                else
                    BehaviourPassRunnerSlot().Clear();
                std::vector<std::string> calls = Pass(manager);
                passes[byRunner].insert(passes[byRunner].end(), calls.begin(), calls.end());
                // Marks the end of a pass, so a call that slips into the neighbouring pass makes
                // the lists differ. When all but C leave, the list reads A, B, C, bar, C, bar.
                passes[byRunner].push_back("|");
            }
            if (saved.run != nullptr)
                BehaviourPassRunnerSlot().Fill(saved);
            else
                BehaviourPassRunnerSlot().Clear();
        }
        EXPECT_EQ(passes[1], passes[0]) << skip.name;
    }
}

TEST_F(BehaviourTest, JoiningLeavingAndActivationMoveTheUpdatePassEpoch)
{
    BehaviourManager manager;
    uint32_t epoch = gUpdatePassEpoch.Get();
    // Compares with the value seen by the previous check and then stores the new one, so each
    // check covers only the steps since the last.
    const auto moved = [&epoch] {
        const uint32_t now = gUpdatePassEpoch.Get();
        const bool changed = now != epoch;
        epoch = now;
        return changed;
    };
    TestBehaviour& b = Make("B", manager, 0);
    EXPECT_TRUE(moved());
    Pass(manager);
    Pass(manager);
    // Passes alone must leave the epoch still, including the first one after a join.
    EXPECT_FALSE(moved());
    b.SetEnabled(false);
    EXPECT_TRUE(moved());
    b.SetEnabled(false);
    // Disabling what is already disabled changes no registration, so the epoch stays.
    EXPECT_FALSE(moved());
    b.SetEnabled(true);
    EXPECT_TRUE(moved());
    b.GetGameObjectPtr()->Deactivate(0);
    EXPECT_TRUE(moved());
    b.GetGameObjectPtr()->Activate();
    EXPECT_TRUE(moved());
}

TEST_F(BehaviourTest, SerializedFormIsTheEnabledByteAligned)
{
    TestBehaviour& b = Make("B", GetBehaviourManager(), 0);
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(b, bytes, 0);
    TransformBytes expected;
    // The game object reference fills the first 8 bytes, which puts the enabled byte at offset 8,
    // the one cleared further down.
    expected.Reference(b.GetGameObjectPtr()->GetInstanceID());
    // One byte of value and three of padding up to the next multiple of 4.
    const uint8_t enabled[4] = {1, 0, 0, 0};
    expected.Raw(enabled, 4);
    EXPECT_EQ(bytes, expected.Get());

    // Reading leaves the registration to the awake step.
    bytes[8] = 0;
    // Only the flag is read back, so the behaviour is briefly disabled yet still registered.
    // AwakeFromLoad then brings the registration in line with the flag.
    DeserializeObjectFromBytes(b, bytes, 0);
    EXPECT_FALSE(b.GetEnabled());
    EXPECT_TRUE(b.IsAddedToManager());
    b.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(b.IsAddedToManager());

    TypeTree tree;
    BuildTypeTreeForObject(b, tree, 0);
    EXPECT_EQ(tree.m_Type, "Behaviour");
    const TypeTree* field = FindTypeTreeNodeByPath(tree, "m_Enabled");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->m_Type, "UInt8");
    // The size counts the value alone; the padding after it is expressed by the align flag.
    EXPECT_EQ(field->m_ByteSize, 1);
    EXPECT_EQ(field->m_MetaFlag, 0x101u | kAlignBytesMetaFlag);
}
