// Box, plane, ray and triangle tests: the edge cases culling depends on, as tables.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Core/Utilities/AABBUtility.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
const float kInf = __builtin_huge_valf();
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

TEST(AABBTest, InsideCountsTheBoundary)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    EXPECT_TRUE(box.IsInside(Vector3f(2, 2, 3))); // on the +x face
    EXPECT_TRUE(box.IsInside(Vector3f(0, 1, 4))); // on a corner
    EXPECT_FALSE(box.IsInside(Vector3f(2.0001f, 2, 3)));
    EXPECT_FALSE(box.IsInside(Vector3f(1, 2, 1.9f)));
}

TEST(AABBTest, EncapsulateGrowsThroughTheCorners)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    box.Encapsulate(Vector3f(3, 0, -2));
    EXPECT_EQ(box.m_Center, Vector3f(1, 0, -0.5f));
    EXPECT_EQ(box.m_Extent, Vector3f(2, 1, 1.5f));
    box.Encapsulate(Vector3f(0, 0, 0)); // inside: unchanged
    EXPECT_EQ(box.m_Center, Vector3f(1, 0, -0.5f));
    EXPECT_EQ(AABB::zero.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f(0, 0, 0));
}

TEST(AABBTest, MinMaxUnion)
{
    const MinMaxAABB empty;
    EXPECT_FALSE(empty.IsValid());
    const MinMaxAABB both = Union(empty, empty);
    EXPECT_EQ(both.m_Min, Vector3f(kInf, kInf, kInf));
    EXPECT_EQ(both.m_Max, Vector3f(-kInf, -kInf, -kInf));

    const MinMaxAABB box(Vector3f(-1, 0, 2), Vector3f(3, 4, 5));
    for (const MinMaxAABB& u : {Union(empty, box), Union(box, empty)})
    {
        EXPECT_EQ(u.m_Min, box.m_Min);
        EXPECT_EQ(u.m_Max, box.m_Max);
    }
    // A box with min above max still widens the union by both of its corners.
    const MinMaxAABB inverted(Vector3f(10, 10, 10), Vector3f(-5, 0, 0));
    const MinMaxAABB u = Union(box, inverted);
    EXPECT_EQ(u.m_Min, Vector3f(-5, 0, 0));
    EXPECT_EQ(u.m_Max, Vector3f(10, 10, 10));
    // Valid unless the whole min is +inf or the whole max -inf.
    EXPECT_TRUE(MinMaxAABB(Vector3f(kInf, kInf, 0), Vector3f(-kInf, -kInf, 1)).IsValid());
    EXPECT_FALSE(MinMaxAABB(Vector3f(kInf, kInf, kInf), Vector3f(1, 1, 1)).IsValid());
}

TEST(IntersectionTest, BoxAgainstBox)
{
    struct Case
    {
        AABB other;
        bool strict, inclusive;
    };
    const Case cases[] = {
        {AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true},         // shares the x = 1 face
        {AABB(Vector3f(2, 2, 2), Vector3f(1, 1, 1)), false, true},         // shares a corner
        {AABB(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1)), true, true},    // overlaps
        {AABB(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true, true}, // inside
        {AABB(Vector3f(0, 3, 0), Vector3f(1, 1, 1)), false, false},        // apart on y
        {AABB(Vector3f(0, 0, 2), Vector3f(0, 0, 0)), false, false},        // a point beyond a face
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(kUnitBox, c.other), c.strict) << c.other.m_Center.x << " " << c.other.m_Center.y;
        EXPECT_EQ(IntersectAABBAABB(c.other, kUnitBox), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(kUnitBox, c.other), c.inclusive);
    }
}

TEST(IntersectionTest, BoxAgainstSphereIsStrict)
{
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Vector3f(0, 0, 0), 0.1f));
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Vector3f(2.5f, 0, 0), 1.6f));
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Vector3f(3, 0, 0), 2.0f)); // touching
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Vector3f(3, 3, 0), 2.5f)); // distance sqrt(8) > 2.5
}

TEST(IntersectionTest, PlaneCullingKeepsTouchingBoxes)
{
    struct Case
    {
        Plane plane;
        bool kept;
    };
    // The unit box's faces are at +-1.
    const Case cases[] = {
        {Plane(1, 0, 0, -1), true},                                        // positive side x > 1: touches from behind (s + r = 0)
        {Plane(-1, 0, 0, -1), true},                                       // positive side x < -1: touches from behind
        {Plane(0, 1, 0, 1), true},                                         // the box straddles y = -1 from the front
        {Plane(1, 0, 0, -1.001f), false}, {Plane(0, 0, -2, -2.5f), false}, // unnormalised: z < -1.25
        {Plane(0, 0, -2, -2.0f), true},                                    // z < -1: touching
        {Plane(1, 1, 0, -2), true},                                        // the corner (1, 1) lies on x + y = 2
        {Plane(1, 1, 0, -2.01f), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBPlaneMask(kUnitBox, &c.plane, 1u), c.kept) << c.plane.m_Distance;
        EXPECT_EQ(IntersectAABBPlanes(kUnitBox, &c.plane, 1), c.kept);
        EXPECT_TRUE(IntersectAABBPlaneMask(kUnitBox, &c.plane, 0u));
    }
}

TEST(IntersectionTest, TestPlanesAABBSelectsPlanesByCount)
{
    Plane planes[40];
    for (Plane& plane : planes)
        plane = Plane(0, 1, 0, 5);       // keeps everything above y = -5
    const Plane rejecting(1, 0, 0, -10); // x > 10 only

    struct Case
    {
        int count, rejectAt;
        bool expected;
    };
    const Case cases[] = {
        {6, 5, false},                                                   // count 6 tests all six
        {6, 0, false}, {0, 0, true},                                     // count 0 tests none
        {-3, 0, true}, {5, 5, true},                                     // plane 5 lies past the count
        {5, 4, false}, {32, 31, false}, {40, 31, false}, {40, 35, true}, // planes from 32 on are never selected
    };
    for (const Case& c : cases)
    {
        Plane copy[40];
        std::copy(std::begin(planes), std::end(planes), copy);
        copy[c.rejectAt] = rejecting;
        EXPECT_EQ(TestPlanesAABB(copy, c.count, kUnitBox), c.expected) << c.count << " " << c.rejectAt;
    }
}

TEST(IntersectionTest, RayAgainstBox)
{
    float enter = 0, exit = 0;
    // From inside: negative entry, positive exit.
    ASSERT_TRUE(IntersectRayAABB(Ray{Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, kUnitBox, &enter, &exit));
    EXPECT_EQ(enter, -1.0f);
    EXPECT_EQ(exit, 1.0f);
    // Distances in units of the direction's length.
    ASSERT_TRUE(IntersectRayAABB(Ray{Vector3f(-5, 0.5f, 0), Vector3f(2, 0, 0)}, kUnitBox, &enter, &exit));
    EXPECT_EQ(enter, 2.0f);
    EXPECT_EQ(exit, 3.0f);
    // Wholly behind the origin.
    EXPECT_FALSE(IntersectRayAABB(Ray{Vector3f(5, 0, 0), Vector3f(1, 0, 0)}, kUnitBox, &enter));
    // Parallel to a slab: inside it hits, outside it misses.
    EXPECT_TRUE(IntersectRayAABB(Ray{Vector3f(-5, 0.5f, 0.5f), Vector3f(1, 0, 0)}, kUnitBox, &enter));
    EXPECT_EQ(enter, 4.0f);
    EXPECT_FALSE(IntersectRayAABB(Ray{Vector3f(-5, 1.5f, 0), Vector3f(1, 0, 0)}, kUnitBox, &enter));
    // Diagonal past a corner.
    EXPECT_FALSE(IntersectRayAABB(Ray{Vector3f(-3, 0, 0), Vector3f(1, 1, 0)}, kUnitBox, &enter));
}

TEST(IntersectionTest, RayAgainstTriangle)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float t = -1;
    ASSERT_TRUE(IntersectRayTriangle(Ray{Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -1)}, a, b, c, &t));
    EXPECT_EQ(t, 2.0f);
    // The back face hits too.
    ASSERT_TRUE(IntersectRayTriangle(Ray{Vector3f(0.25f, 0.25f, -4), Vector3f(0, 0, 2)}, a, b, c, &t));
    EXPECT_EQ(t, 2.0f);
    // Parallel to the plane, even lying in it.
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(-1, 0.25f, 0), Vector3f(1, 0, 0)}, a, b, c));
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(-1, 0.25f, 1), Vector3f(1, 0, 1e-7f)}, a, b, c));
    // Outside u + v <= 1, and behind the origin.
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(0.75f, 0.75f, 1), Vector3f(0, 0, -1)}, a, b, c));
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, 1)}, a, b, c));
    // On an edge (u + v == 1) counts.
    EXPECT_TRUE(IntersectRayTriangle(Ray{Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)}, a, b, c));
}

TEST(IntersectionTest, RayAndSegmentAgainstPlane)
{
    const Plane ground(0, 1, 0, 0);
    float t = 0;
    ASSERT_TRUE(IntersectRayPlane(Ray{Vector3f(0, 4, 0), Vector3f(0, -2, 0)}, ground, &t));
    EXPECT_EQ(t, 2.0f);
    // Pointing away: the distance is still written, the answer is false.
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 4, 0), Vector3f(0, 1, 0)}, ground, &t));
    EXPECT_EQ(t, -4.0f);
    t = 123;
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 4, 0), Vector3f(1, 5e-7f, 0)}, ground, &t));
    EXPECT_EQ(t, 123.0f);

    Vector3f hit;
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(0, -1, 0), Vector3f(4, 3, 0), ground, &hit));
    EXPECT_EQ(hit, Vector3f(1, 0, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(4, 3, 0), ground, &hit));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 1, 0), Vector3f(4, 1, 0), ground, &hit));
}

TEST(IntersectionTest, DistanceOutsidePlanesAndTriangleArea)
{
    const Plane planes[3] = {Plane(1, 0, 0, 0), Plane(0, 1, 0, 0), Plane(0, 0, 1, 0)};
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(1, 2, 3), planes, 3), 0.0f);
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-1, -5, 3), planes, 3), 1.0f); // the negative closest to zero
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-1, -5, 3), planes, 0), 0.0f);
    EXPECT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 3, 0)), 6.0f);
    EXPECT_EQ(TriangleArea(Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(3, 3, 3)), 0.0f);
}

TEST(IntersectionTest, BoxesThroughRotationAndPosition)
{
    const Quaternionf rotation = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f));
    const Vector3f position(3, -2, 7);
    const AABB box(Vector3f(1, 2, -1), Vector3f(0.5f, 2, 1));
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);

    const AABB moved = TransformAABB(box, position, rotation);
    const AABB byMatrix = TransformAABB(box, matrix);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(moved.m_Center[i], byMatrix.m_Center[i], 1e-5f);
        EXPECT_NEAR(moved.m_Extent[i], byMatrix.m_Extent[i], 1e-5f);
    }
    // Back into the frame: the centre returns, the extents only grow.
    const AABB back = InverseTransformAABB(moved, position, rotation);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(back.m_Center[i], box.m_Center[i], 1e-5f);
        EXPECT_GE(back.m_Extent[i], box.m_Extent[i] - 1e-5f);
    }
    // Negative extents keep their magnitude through the product.
    const AABB negative(Vector3f(0, 0, 0), Vector3f(-1, 0, 0));
    EXPECT_EQ(TransformAABB(negative, Matrix4x4f()).m_Extent, Vector3f(1, 0, 0));
}
}
