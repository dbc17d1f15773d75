// Frustum corners, slices and spheres, polygon clipping and the clipped-volume
// helpers, against the values they must give and numpy's.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Geometry/FrustumGeometry.h"
#include "tests/Runtime/Geometry/GeometryReferenceTables.inc"

namespace
{
// Checks the frustum, sphere, clipping and projection helpers in two ways: against small shapes
// whose results can be worked out by hand, and against reference tables of flat float arrays. At
// reads entry i of such an array as an x, y, z triple, and Near compares it with the computed
// vector. The corner order runs through the whole suite: 0 to 3 go round one end, 4 to 7 go round
// the other, and i and i + 4 are the two ends of one edge. The tests share no changing state, so
// they can run in any order.
Vector3f At(const float* values, int i) { return Vector3f(values[3 * i], values[3 * i + 1], values[3 * i + 2]); }

::testing::AssertionResult Near(const Vector3f& actual, const Vector3f& expected, float relative)
{
    // The floor of 1 makes the tolerance absolute for short vectors. With relative = 2e-4, an
    // expected length of 50 allows an error of 0.01, while a length of 0.1 still allows 2e-4.
    const float scale = std::max(1.0f, Magnitude(expected));
    if (Magnitude(actual - expected) <= relative * scale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x
                                         << ", " << expected.y << ", " << expected.z << ")";
}

TEST(FrustumGeometryTest, IdentityGivesTheClipCube)
{
    Vector3f corners[8];
    FrustumCornersFromMatrix(Matrix4x4f(), corners);
    const Vector3f expected[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;

    // A w of zero (|w| <= 1e-7) gives the origin.
    Matrix4x4f flat;
    // With a zero bottom row, w is 0 for all eight corners, while element (0, 0) still gives x =
    // +-1. A result at the origin therefore shows that x was dropped, not merely that the input
    // was zero.
    flat.SetZero();
    flat.Get(0, 0) = 1;
    FrustumCornersFromMatrix(flat, corners);
    for (const Vector3f& corner : corners)
        EXPECT_EQ(corner, Vector3f(0, 0, 0));
}

TEST(FrustumGeometryTest, CornersAndSliceSpheresMatchNumpy)
{
    for (const FrustumCase& c : kFrustumCases)
    {
        Vector3f corners[8];
        FrustumCornersFromMatrix(Matrix4x4f(c.clipToWorld), corners);
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(Near(corners[i], At(c.corners, i), 2e-4f)) << i;

        Vector3f center;
        float radius = 0;
        FrustumSliceBoundingSphere(corners, center, radius);
        EXPECT_TRUE(Near(center, At(c.center, 0), 2e-4f));
        EXPECT_NEAR(radius, c.radius, 2e-4f * std::max(1.0f, c.radius));
        // Containment is checked for these four corners only, with a small relative and absolute
        // slack for rounding.
        for (int i : {0, 3, 5, 7})
            EXPECT_LE(Magnitude(corners[i] - center), radius * 1.0001f + 1e-4f) << i;
    }
}

TEST(FrustumGeometryTest, SplitsLerpTheEdges)
{
    Vector3f corners[8];
    FrustumCornersFromMatrix(Matrix4x4f(kFrustumCases[0].clipToWorld), corners);
    Vector3f slice[8];
    // The full range 0 to 1 must return the input exactly, hence EXPECT_EQ and not Near.
    SplitFrustumCorners(corners, 0.0f, 1.0f, slice);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(slice[i], corners[i]) << i;

    // Both fractions are measured from corner i towards corner i + 4. An edge running from z = 0
    // to z = 8 would give z = 2 for slice[i] and z = 4 for slice[i + 4].
    SplitFrustumCorners(corners, 0.25f, 0.5f, slice);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Near(slice[i], corners[i] * 0.75f + corners[i + 4] * 0.25f, 1e-6f));
        EXPECT_TRUE(Near(slice[i + 4], corners[i] * 0.5f + corners[i + 4] * 0.5f, 1e-6f));
    }
}

TEST(FrustumGeometryTest, SphereThroughFourPointsMatchesNumpy)
{
    for (const SphereCase& c : kSphereCases)
    {
        const Vector3f points[4] = {At(c.points, 0), At(c.points, 1), At(c.points, 2), At(c.points, 3)};
        Vector3f center;
        float radius = 0;
        SphereThroughFourPoints(points, center, radius);
        EXPECT_TRUE(Near(center, At(c.center, 0), 1e-4f));
        EXPECT_NEAR(radius, c.radius, 1e-4f * std::max(1.0f, c.radius));
    }
}

TEST(FrustumGeometryTest, ClipPolygonMatchesNumpy)
{
    for (const ClipCase& c : kClipCases)
    {
        const Plane plane(c.plane[0], c.plane[1], c.plane[2], c.plane[3]);
        std::vector<Vector3f> vertices;
        for (int i = 0; i < c.count; ++i)
            vertices.push_back(At(c.vertices, i));
        // The clipper writes through raw pointers, so both buffers are sized beforehand: an edge
        // yields at most one crossing and one kept vertex, which makes two output slots and one
        // crossing slot per edge.
        std::vector<Vector3f> out(2 * c.count);
        std::vector<Vector3f> crossings(c.count);
        int outCount = 0, crossingCount = 0;
        ASSERT_TRUE(ClipPolygonByPlane(c.count, vertices.data(), plane, out.data(), &outCount, crossings.data(), &crossingCount));
        ASSERT_EQ(outCount, c.clippedCount);
        for (int i = 0; i < outCount; ++i)
            EXPECT_TRUE(Near(out[i], At(c.clipped, i), 1e-5f)) << i;
        // A convex polygon crossed by the plane crosses it twice; the crossings lie on it.
        ASSERT_EQ(crossingCount, 2);
        for (int i = 0; i < crossingCount; ++i)
            EXPECT_NEAR(plane.GetDistanceToPoint(crossings[i]), 0.0f, 1e-4f);
    }
}

TEST(FrustumGeometryTest, ClipPolygonEdgeCases)
{
    const Vector3f square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Vector3f out[8];
    Vector3f crossings[4];
    // Starting at -1 exposes a call that never writes the count.
    int outCount = -1, crossingCount = 0;

    // Wholly kept: unchanged except that it starts at its second vertex.
    ASSERT_TRUE(ClipPolygonByPlane(4, square, Plane(0, 0, 1, 1), out, &outCount, crossings, &crossingCount));
    ASSERT_EQ(outCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], square[(i + 1) % 4]);
    EXPECT_EQ(crossingCount, 0);

    // A vertex on the plane counts as kept.
    ASSERT_TRUE(ClipPolygonByPlane(4, square, Plane(0, 0, 1, 0), out, &outCount, nullptr, nullptr));
    EXPECT_EQ(outCount, 4);

    // Wholly behind, or fewer than three vertices: nothing.
    EXPECT_FALSE(ClipPolygonByPlane(4, square, Plane(0, 0, 1, -1), out, &outCount, crossings, &crossingCount));
    // The count still held 4 from the call before, so a rejected polygon must reset it to 0.
    EXPECT_EQ(outCount, 0);
    // This plane would keep the whole square, so only the vertex count of two can cause the
    // rejection.
    EXPECT_FALSE(ClipPolygonByPlane(2, square, Plane(0, 0, 1, 1), out, &outCount, crossings, &crossingCount));
    EXPECT_EQ(outCount, 0);

    // Half the square: x >= 0.5.
    ASSERT_TRUE(ClipPolygonByPlane(4, square, Plane(1, 0, 0, -0.5f), out, &outCount, crossings, &crossingCount));
    // The distances x - 0.5 are -0.5, 0.5, 0.5, -0.5. Edge 0-1 enters and gives its crossing and
    // vertex 1, edge 1-2 gives vertex 2, edge 2-3 leaves and gives its crossing, and edge 3-0
    // gives nothing.
    const Vector3f half[4] = {{0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, 1, 0}};
    ASSERT_EQ(outCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], half[i]) << i;
    EXPECT_EQ(crossingCount, 2);
    EXPECT_EQ(crossings[0], Vector3f(0.5f, 0, 0));
    EXPECT_EQ(crossings[1], Vector3f(0.5f, 1, 0));
}

// The corners of the box [lo, hi] as a frustum (no perspective).
void BoxCorners(const Vector3f& lo, const Vector3f& hi, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
    {
        // Follows the corner order of FrustumCornersFromMatrix: corner 0 is lo, corner 6 is hi,
        // and lo = -1, hi = 1 reproduces the clip cube.
        const int x = (i == 1 || i == 2 || i == 5 || i == 6) ? 1 : 0;
        const int y = (i == 2 || i == 3 || i == 6 || i == 7) ? 1 : 0;
        corners[i] = Vector3f(x ? hi.x : lo.x, y ? hi.y : lo.y, i >= 4 ? hi.z : lo.z);
    }
}

TEST(FrustumGeometryTest, FrustumInsideTheBoxSweepsItsCorners)
{
    Vector3f corners[8];
    BoxCorners(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), corners);
    const MinMaxAABB box(Vector3f(-4, -4, -4), Vector3f(4, 4, 4));
    std::vector<Vector3f> out;
    ClipFrustumToBoxAndSweep(corners, Vector3f(0, -1, 0), box, out);
    // 24 face vertices, each followed by its copy swept up (along -direction) to y = 4.
    ASSERT_EQ(out.size(), 48u);
    for (size_t i = 0; i < out.size(); i += 2)
    {
        // Coordinates of +-1 mean the vertex is an original corner, as the larger box cuts nothing
        // away.
        EXPECT_EQ(std::fabs(out[i].x), 1.0f);
        EXPECT_EQ(std::fabs(out[i].y), 1.0f);
        EXPECT_EQ(std::fabs(out[i].z), 1.0f);
        // The direction is purely vertical, so x and z stay put: a vertex at y = -1 rises by 5,
        // one at y = 1 by 3.
        EXPECT_EQ(out[i + 1], Vector3f(out[i].x, 4, out[i].z));
    }
    // Six clips rotate each quad by two: the first face (0, 1, 2, 3) starts at corner 2.
    EXPECT_EQ(out[0], corners[2]);

    // Emptied first so that the check below sees only what the next call adds.
    out.clear();
    ClipFrustumToBoxAndSweep(corners, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), out);
    EXPECT_TRUE(out.empty());
}

TEST(FrustumGeometryTest, FrustumCrossingTheBoxStaysInside)
{
    Vector3f corners[8];
    FrustumCornersFromMatrix(Matrix4x4f(kFrustumCases[3].clipToWorld), corners);
    MinMaxAABB box;
    for (const Vector3f& corner : corners)
        box.Encapsulate(corner);
    // Shrink the box so that every side cuts the frustum's bounds.
    const Vector3f middle = (box.m_Min + box.m_Max) * 0.5f;
    // Moves each side 30% of the way to the middle: bounds from 0 to 10 become 1.5 to 8.5.
    const MinMaxAABB inner(Lerp(box.m_Min, middle, 0.3f), Lerp(box.m_Max, middle, 0.3f));
    const Vector3f direction = Normalize(Vector3f(0.3f, -1, 0.2f));
    std::vector<Vector3f> out;
    ClipFrustumToBoxAndSweep(corners, direction, inner, out);
    // Without this, an empty result would pass the loop below unchecked.
    ASSERT_FALSE(out.empty());
    // Scaled by the box diagonal, since rounding errors grow with the coordinates.
    const float tolerance = 1e-3f * Magnitude(inner.m_Max - inner.m_Min);
    for (const Vector3f& p : out)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(p[axis], inner.m_Min[axis] - tolerance);
            EXPECT_LE(p[axis], inner.m_Max[axis] + tolerance);
        }
    }
}

TEST(FrustumGeometryTest, ProjectedBoundsClampAndBatch)
{
    // A volume covering the screen clamps to [-1, 1] in x and y; z is left alone.
    const Vector3f quad[4] = {{-5, -5, 0.5f}, {5, -5, 0.5f}, {5, 5, 2}, {-5, 5, 2}};
    const uint8_t counts[1] = {4};
    MinMaxAABB bounds;
    ProjectedBoundsOfClippedPolygons(quad, counts, 1, Plane(0, 0, 1, 0), Matrix4x4f(), bounds);
    EXPECT_EQ(bounds.m_Min, Vector3f(-1, -1, 0.5f));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 1, 2));

    // Far more clipped points than one batch of 128: the same bounds as projecting
    // each point by hand.
    std::vector<Vector3f> vertices;
    std::vector<uint8_t> vertexCounts;
    Matrix4x4f projection;
    projection.SetPerspective(70, 1.5f, 0.5f, 50);
    MinMaxAABB expected;
    for (int polygon = 0; polygon < 3; ++polygon)
    {
        // 200 fits the uint8_t count and exceeds a batch of 128 even for one polygon.
        const int n = 200;
        for (int i = 0; i < n; ++i)
        {
            const float angle = 6.2831853f * float(i) / float(n);
            // The rings lie at z = -2, -3 and -4, all on the kept side of the plane z <= -1 used
            // below, so clipping removes no point.
            const Vector3f p(0.4f * std::cos(angle) + 0.1f * polygon, 0.3f * std::sin(angle), -2.0f - polygon);
            vertices.push_back(p);
            // A perspective matrix gives w = -z, so the first ring is divided by 2. The expected
            // bounds are not clamped, which works because the rings project well inside [-1, 1].
            const float w = -p.z;
            expected.Encapsulate(Vector3f(projection.MultiplyPoint3(p).x / w, projection.MultiplyPoint3(p).y / w,
                                          projection.MultiplyPoint3(p).z / w));
        }
        vertexCounts.push_back(uint8_t(n));
    }
    MinMaxAABB batched;
    ProjectedBoundsOfClippedPolygons(vertices.data(), vertexCounts.data(), 3, Plane(0, 0, -1, -1), projection, batched);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(batched.m_Min[axis], expected.m_Min[axis], 1e-5f);
        EXPECT_NEAR(batched.m_Max[axis], expected.m_Max[axis], 1e-5f);
    }
}

TEST(FrustumGeometryTest, PyramidCorners)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    Vector3f corners[5];
    PyramidCornersFromMatrix(4, 2, matrix, corners);
    // The apex comes first, at the translation, then the base in ring order. Corner 1 is (1 - 2, 2
    // - 2, 3 + 4) = (-1, 0, 7).
    const Vector3f expected[5] = {{1, 2, 3}, {-1, 0, 7}, {3, 0, 7}, {3, 4, 7}, {-1, 4, 7}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;
}
}
