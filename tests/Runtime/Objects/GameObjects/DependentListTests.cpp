// Dependent lists: moves between lists, swap-removal, linked lists both ways,
// and message delivery while receivers unlink.
#include <gtest/gtest.h>

#include <memory>
#include "Runtime/Objects/DependentList.h"
#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"

namespace
{
// The environment provides the game objects and the message dispatch table that the delivery test
// below relies on.
class DependentListTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeGameObjectTestEnvironment(); }
};

// Checks a link from both ends: the link knows its list and slot, and the slot points back at the
// link. A back index of -1 marks an entry for a single link rather than for another list.
void ExpectLinkAt(const DependentList& list, const DependentLink& link, int index)
{
    EXPECT_EQ(link.list, &list);
    EXPECT_EQ(link.index, index);
    EXPECT_EQ(list[index].target, &link);
    EXPECT_EQ(list[index].backIndex, -1);
}

// Both directions of every list entry agree.
void ExpectListPairsConsistent(const DependentList& list)
{
    for (size_t i = 0; i < list.size(); i++)
    {
        // The target of such an entry is a DependentLink, so the cast below would be wrong for it.
        if (list[i].backIndex == -1)
            continue;
        const DependentList& other = *static_cast<const DependentList*>(list[i].target);
        // Must hold before the index is used in the partner list.
        ASSERT_LT((size_t)list[i].backIndex, other.size());
        EXPECT_EQ(other[list[i].backIndex].target, &list);
        EXPECT_EQ(other[list[i].backIndex].backIndex, (int)i);
    }
}
}

TEST_F(DependentListTest, AddingALinkThatIsInAnotherListMovesIt)
{
    DependentList a, b;
    DependentLink link;
    // A link stores one list and one index, so it can be in only one list; adding it to b has to
    // take it out of a.
    a.AddLink(link);
    b.AddLink(link);
    EXPECT_EQ(a.size(), 0u);
    ExpectLinkAt(b, link, 0);
}

TEST_F(DependentListTest, RemovingTheFirstOfThreeMovesTheThirdAndRemovingTheLastMovesNothing)
{
    DependentList list;
    DependentLink l0, l1, l2;
    list.AddLink(l0);
    list.AddLink(l1);
    list.AddLink(l2);
    // The last entry fills the hole: [l0, l1, l2] becomes [l2, l1], and l2's stored index changes
    // from 2 to 0.
    l0.Unlink();
    EXPECT_EQ(l0.list, nullptr);
    EXPECT_EQ(l0.index, -1);
    ASSERT_EQ(list.size(), 2u);
    ExpectLinkAt(list, l2, 0);
    ExpectLinkAt(list, l1, 1);
    // l1 is now the last entry, so it is dropped and l2 keeps its slot.
    l1.Unlink();
    ASSERT_EQ(list.size(), 1u);
    ExpectLinkAt(list, l2, 0);
}

TEST_F(DependentListTest, LinkedListsStayConsistentWhenOneIsCleared)
{
    DependentList controller, clipA, clipB, clipC;
    // AddList makes an entry in both lists. After the four calls controller holds clipA, clipB and
    // clipC, while clipB holds controller and clipC.
    controller.AddList(clipA);
    controller.AddList(clipB);
    clipC.AddList(clipB);
    controller.AddList(clipC);
    ExpectListPairsConsistent(controller);
    ExpectListPairsConsistent(clipB);

    // Swap-removing clipB's first entry repairs the moved entry's partner in clipC.
    clipB.RemoveAt(0);
    // The removal above also took clipB out of controller, so index 1 is now clipC. This cuts that
    // pair and leaves clipC with clipB alone.
    controller.RemoveAt(1);
    ExpectListPairsConsistent(clipB);
    ExpectListPairsConsistent(clipC);
    ExpectListPairsConsistent(controller);

    DependentLink animator;
    controller.AddLink(animator);
    // Clear has to detach both kinds of entry, the animator's link and the pair with clipA, but
    // must not touch the pair between clipB and clipC.
    controller.Clear();
    EXPECT_EQ(controller.size(), 0u);
    EXPECT_EQ(animator.list, nullptr);
    EXPECT_EQ(clipA.size(), 0u);
    ASSERT_EQ(clipC.size(), 1u);
    EXPECT_EQ(clipC[0].target, &clipB);
    ExpectListPairsConsistent(clipC);
    ExpectListPairsConsistent(clipB);
}

namespace
{
struct Receiver;
// The message callback has no user data, so the test hands it the receivers through this global
// for the time of the delivery.
std::vector<Receiver*>* g_Receivers = nullptr;
std::vector<int> g_Visited;

// A component that unlinks itself, and with extra > 0 also the next receivers.
struct Receiver
{
    GameObject* go;
    DependentLink* link;
    int extra;
};

void OnModified(void* receiver, int, MessageArgs&)
{
    Object* owner = static_cast<Object*>(receiver);
    for (size_t i = 0; i < g_Receivers->size(); i++)
    {
        Receiver& r = *(*g_Receivers)[i];
        // Receivers are recognized by their camera component, which MakeGameObject put at index 1
        // behind the transform.
        if (r.go->GetComponentAtIndex(1) != owner)
            continue;
        g_Visited.push_back((int)i);
        r.link->Unlink();
        // The second condition keeps the unsigned i - k from wrapping below zero. With i = 3 and
        // extra = 2 it unlinks receivers 2 and 1.
        for (int k = 1; k <= r.extra && i >= (size_t)k; k++)
            (*g_Receivers)[i - k]->link->Unlink();
    }
}

void RegisterModifiedHandler() { RegisterMessageCallback(kCameraClassID, kOnDidModifyMotion, &OnModified, 0); }
}

TEST_F(DependentListTest, ReceiversThatUnlinkDuringDeliveryAreNotVisitedTwiceOrSkipped)
{
    RebuildDispatchTable(&RegisterModifiedHandler);
    std::vector<Receiver> receivers(5);
    std::vector<Receiver*> pointers;
    std::vector<std::unique_ptr<DependentLink>> links;
    DependentList clip;
    for (int i = 0; i < 5; i++)
    {
        receivers[i].go = MakeGameObject("r", {4, kCameraClassID});
        links.emplace_back(new DependentLink(receivers[i].go->GetComponentAtIndex(1)));
        receivers[i].link = links.back().get();
        receivers[i].extra = i == 3 ? 2 : 0; // the receiver at 3 also unlinks 2 and 1
        clip.AddLink(*links.back());
        pointers.push_back(&receivers[i]);
    }
    g_Receivers = &pointers;
    g_Visited.clear();
    clip.SendMessage(kOnDidModifyMotion);
    // Delivery runs from the end: 4 goes first, 3 takes 2 and 1 out with it, and 0 is still
    // reached although the list shrank from four entries to one in a single step.
    EXPECT_EQ(g_Visited, (std::vector<int>{4, 3, 0}));
    EXPECT_EQ(clip.size(), 0u);
    g_Receivers = nullptr;
    // The links go before the components they were made for.
    links.clear();
    for (Receiver& r : receivers)
        DestroyGameObjectAndComponents(r.go);
    // Takes OnModified out of the table again; a later delivery would otherwise reach it while
    // g_Receivers is null.
    RebuildDispatchTable();
}
