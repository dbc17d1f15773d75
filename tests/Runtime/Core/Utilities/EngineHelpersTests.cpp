// Absolute time conversion, box helpers, user authorization and handle free lists.
#include <gtest/gtest.h>
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Core/Utilities/AbsoluteTime.h"
#include "Runtime/Filters/Mesh/IndexFreeList.h"
#include "Runtime/Core/Utilities/UserAuthorizationManager.h"

namespace
{
// Checks small helpers against values worked out by hand: tick conversion, box distances, corners
// and transforms, authorization bits with a pending request, and a free list of integers. The
// tests do not depend on each other's order. The authorization test reads the shared manager but
// makes its changes on a local one.
TEST(AbsoluteTimeTest, ConvertsWithTheTimebase)
{
    // Multiplies first, then divides: 3 * 125 / 3 = 125. In the next case, 0x8000000000000001 * 2
    // is 2^64 + 2, which wraps to 2.
    EXPECT_EQ(AbsoluteTimeToNanoseconds(3, AbsoluteTimebase{125, 3}), 125u);
    // The product wraps modulo 2^64 before the division.
    EXPECT_EQ(AbsoluteTimeToNanoseconds(0x8000000000000001ull, AbsoluteTimebase{2, 1}), 2u);
    EXPECT_EQ(GetAbsoluteTimebase().numerator, 1u);
    // The default timebase leaves ticks unchanged, so they already are nanoseconds.
    EXPECT_EQ(AbsoluteTimeToNanoseconds(123456789), 123456789u);
}

TEST(AABBUtilityTest, ClosestPointAndSquaredDistance)
{
    // Built from centre and extent, so it spans x 0..2, y -1..3 and z -2..4.
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3));
    Vector3f closest;
    float sqrDistance = -1;
    ClosestPointOnAABB(Vector3f(4, 4, 1), box, closest, sqrDistance);
    // Each axis is clamped by itself: x 4 to 2, y 4 to 3, and z stays 1. The squared distance is 2
    // * 2 + 1 * 1 = 5.
    EXPECT_EQ(closest, Vector3f(2, 3, 1));
    EXPECT_EQ(sqrDistance, 5.0f);
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(4, 4, 1), box), 5.0f);

    // A point inside the box is its own closest point, at distance 0.
    ClosestPointOnAABB(Vector3f(0.5f, -0.5f, 3.5f), box, closest, sqrDistance);
    EXPECT_EQ(closest, Vector3f(0.5f, -0.5f, 3.5f));
    EXPECT_EQ(sqrDistance, 0.0f);

    // x is 3 below the box and z is 3 below it, while y lies inside and adds nothing.
    EXPECT_EQ(SqrDistancePointAABB(Vector3f(-3, 1, -5), box), 9.0f + 9.0f);
}

TEST(AABBUtilityTest, CornerOrders)
{
    Vector3f corners[8];
    GetAABBCorners(AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)), corners);
    // x changes fastest, then y, then z, so the index bits pick the signs: corner 5 is binary 101,
    // which gives +x, -y, +z.
    const Vector3f expected[8] = {{-1, -2, -3}, {1, -2, -3}, {-1, 2, -3}, {1, 2, -3},
                                  {-1, -2, 3},  {1, -2, 3},  {-1, 2, 3},  {1, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;

    GetMinMaxAABBCorners(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)), corners);
    // This order walks around each z face instead, so corners 2 and 3 are swapped compared with
    // the order above. Code that indexes corners cannot switch between the two functions.
    const Vector3f around[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], around[i]) << i;
}

TEST(AABBUtilityTest, TransformedBoxes)
{
    // A quarter turn about z, scale (2, 1, 1) before it, then a move by (10, 0, 5).
    Matrix4x4f matrix;
    // The quaternion holds the sine and cosine of 45 degrees, half the turn. Their rounding is why
    // the results are compared with a tolerance.
    matrix.SetTRS(Vector3f(10, 0, 5), Quaternionf(0, 0, 0.70710678f, 0.70710678f), Vector3f(2, 1, 1));
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3)); // x 0..2, y -2..2, z -3..3
    // Both versions must give the same box.
    for (const AABB& moved : {TransformAABB(box, matrix), TransformAABBSlow(box, matrix)})
    {
        // Scaled x 0..4 turns into y 0..4; y -2..2 into x -2..2.
        EXPECT_NEAR(moved.m_Center.x, 10.0f, 1e-5f);
        // The centre (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (10, 2,
        // 5).
        EXPECT_NEAR(moved.m_Center.y, 2.0f, 1e-5f);
        EXPECT_NEAR(moved.m_Center.z, 5.0f, 1e-5f);
        EXPECT_NEAR(moved.m_Extent.x, 2.0f, 1e-5f);
        EXPECT_NEAR(moved.m_Extent.y, 2.0f, 1e-5f);
        EXPECT_NEAR(moved.m_Extent.z, 3.0f, 1e-5f);
    }
}

// Counts how often each callback runs. The functions are static and take a void pointer so that
// they fit PendingOperation's plain function pointers.
struct FakeOperation
{
    int completed = 0;
    int released = 0;
    static void Complete(void* op) { ++static_cast<FakeOperation*>(op)->completed; }
    static void Release(void* op) { ++static_cast<FakeOperation*>(op)->released; }
};

TEST(UserAuthorizationTest, GrantedFromStartAndRepliesCompleteThePendingRequest)
{
    // The argument is a set of bits: 3 is held from the start, 4 is not.
    EXPECT_TRUE(HasUserAuthorization(3));
    EXPECT_TRUE(HasUserAuthorization(kUserAuthorizationMicrophone));
    EXPECT_FALSE(HasUserAuthorization(4));
    EXPECT_EQ(GetUserAuthorizationManager().GetDialogBehaviour(), nullptr);

    UserAuthorizationManager manager;
    FakeOperation denied, granted;
    manager.SetPendingRequest(
        4, UserAuthorizationManager::PendingOperation{&denied, FakeOperation::Complete, FakeOperation::Release});
    EXPECT_EQ(manager.GetRequestMode(), 4);
    manager.ReplyToRequest(false, true);
    EXPECT_FALSE(manager.HasUserAuthorization(4));
    // Any reply ends the request: the mode returns to 0, and the operation is completed and
    // released once each, even when the answer is no.
    EXPECT_EQ(manager.GetRequestMode(), 0);
    EXPECT_EQ(denied.completed, 1);
    EXPECT_EQ(denied.released, 1);
    EXPECT_FALSE(manager.HasPendingOperation());

    manager.SetPendingRequest(
        4, UserAuthorizationManager::PendingOperation{&granted, FakeOperation::Complete, FakeOperation::Release});
    manager.ReplyToRequest(true, false);
    // The granted 4 is added to the 3 held from the start, so 7 now passes.
    EXPECT_TRUE(manager.HasUserAuthorization(7));
    manager.ReplyToRequest(true, false); // nothing pending: nothing to complete
    EXPECT_EQ(granted.completed, 1);
    EXPECT_EQ(granted.released, 1);
}

TEST(IndexFreeListTest, HandsOutFromOneAndReusesLastFreedFirst)
{
    IndexFreeList list;
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 3);
    // Freed as 2, then 1, so they come back as 1, then 2. With both used up, the list goes on with
    // the fresh number 4.
    list.Free(2);
    list.Free(1);
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 4);
    for (int i = 5; i < 100; ++i)
        EXPECT_EQ(list.Allocate(), i);
}
}
