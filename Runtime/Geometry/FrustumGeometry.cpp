// Frustum corners, slices and spheres; polygon clipping and the clipped-volume helpers.
#include "Runtime/Geometry/FrustumGeometry.h"

#include <cmath>
#include <utility>
#include "Runtime/Geometry/Intersection.h"

namespace
{
// Builds frustum corners from a matrix and cuts frustums and polygons against planes. This table
// fixes the corner order the other functions rely on: 0 to 3 are the near face, 4 to 7 the far
// face in the same order, so corners i and i + 4 share an edge. Slicing, the bounding sphere and
// the box clip all index by it. Polygon clipping runs through ClipEdges, whose callers decide by a
// callback whether output points are stored or projected in batches.
const float kClipCorners[kFrustumCornerCount][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
};

// M * (p, 1) divided by w; the origin when |w| <= 1e-7.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    // The matrix is stored column by column, so e[12] to e[14] hold the translation.
    const float* e = m.m_Data;
    const float x = e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12];
    const float y = e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13];
    const float z = e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14];
    const float w = e[3] * p.x + e[7] * p.y + e[11] * p.z + e[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(x / w, y / w, z / w);
}

// Written as "not below zero" so that points exactly on the plane are kept.
bool IsKept(const Plane& plane, const Vector3f& p) { return !(plane.GetDistanceToPoint(p) < 0.0f); }

// The clip of one polygon, handing each output point to emit(point, isCrossing).
template<class Emit>
bool ClipEdges(int count, const Vector3f* v, const Plane& plane, Emit emit)
{
    if (count < 3)
        return false;
    bool any = false;
    // Walks the edges once, carrying the side of the last vertex along, and emits a crossing
    // before the edge's end point, so the output keeps the winding. A triangle with only v[0] cut
    // off yields crossing, v[1], v[2], crossing: four points. A kept v[0] comes out last, from the
    // closing edge.
    bool fromKept = IsKept(plane, v[0]);
    for (int j = 0; j < count; ++j)
    {
        const Vector3f& from = v[j];
        const Vector3f& to = v[j + 1 == count ? 0 : j + 1];
        const bool toKept = IsKept(plane, to);
        if (fromKept != toKept)
        {
            Vector3f crossing;
            if (IntersectSegmentPlane(from, to, plane, &crossing))
            {
                emit(crossing, true);
                any = true;
            }
        }
        if (toKept)
        {
            emit(to, false);
            any = true;
        }
        fromKept = toKept;
    }
    return any;
}

// Polygons back to back in a fixed stack buffer.
struct PolygonSet
{
    static constexpr int kMaxPoints = 1024;
    // The box clip starts with six faces and adds at most one cap for each of the first five
    // planes, so it needs 11 at most.
    static constexpr int kMaxPolygons = 16;
    Vector3f points[kMaxPoints];
    int counts[kMaxPolygons];
    int polygonCount = 0;
    int pointCount = 0;

    void Clear()
    {
        polygonCount = 0;
        pointCount = 0;
    }
    // Must be asked before Add, which does not check for room itself.
    bool HasRoom(int points) const { return polygonCount < kMaxPolygons && pointCount + points <= kMaxPoints; }
    void Add(const Vector3f* source, int count)
    {
        for (int i = 0; i < count; ++i)
            points[pointCount + i] = source[i];
        counts[polygonCount++] = count;
        pointCount += count;
    }
};
}

void FrustumCornersFromMatrix(const Matrix4x4f& clipToWorld, Vector3f corners[kFrustumCornerCount])
{
    for (int i = 0; i < kFrustumCornerCount; ++i)
        corners[i] = ProjectPoint(clipToWorld, Vector3f(kClipCorners[i][0], kClipCorners[i][1], kClipCorners[i][2]));
}

void SplitFrustumCorners(const Vector3f corners[kFrustumCornerCount], float nearFraction, float farFraction,
                         Vector3f slice[kFrustumCornerCount])
{
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f nearCorner = corners[i];
        const Vector3f farCorner = corners[i + 4];
        slice[i] = Lerp(nearCorner, farCorner, nearFraction);
        slice[i + 4] = Lerp(nearCorner, farCorner, farFraction);
    }
}

void FrustumSliceBoundingSphere(const Vector3f corners[kFrustumCornerCount], Vector3f& center, float& radius)
{
    // Two near corners of one side and two opposite far corners. In a frustum symmetric about its
    // axis, a sphere that holds these four holds the other four as well.
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    // A sphere on the diameter a-b, accepted when it holds c and d.
    auto onDiameter = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d) {
        const Vector3f mid = (a + b) * 0.5f;
        const float sqrRadius = SqrMagnitude(a - mid);
        if (SqrMagnitude(c - mid) <= sqrRadius && SqrMagnitude(d - mid) <= sqrRadius)
        {
            center = mid;
            radius = std::sqrt(sqrRadius);
            return true;
        }
        return false;
    };
    // The far diagonal is tried first, since it alone decides the sphere for a wide, shallow
    // slice. center and radius are written only when a candidate is accepted.
    if (onDiameter(points[2], points[3], points[0], points[1]) || onDiameter(points[0], points[1], points[2], points[3]))
        return;
    SphereThroughFourPoints(points, center, radius);
}

void SphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius)
{
    // Rows i hold four columns picked from (x, y, z, |P|^2, 1).
    auto determinant = [&](int c0, int c1, int c2, int c3) {
        // Column numbers 0 to 4 stand for x, y, z, the squared length and 1, with one row per
        // point.
        Matrix4x4f m;
        const int columns[4] = {c0, c1, c2, c3};
        for (int row = 0; row < 4; ++row)
        {
            const Vector3f& p = points[row];
            const float values[5] = {p.x, p.y, p.z, SqrMagnitude(p), 1.0f};
            for (int column = 0; column < 4; ++column)
                m.Get(row, column) = values[columns[column]];
        }
        return m.GetDeterminant();
    };
    // Cramer's rule on 2 C.P + k = |P|^2, where k = r^2 - |C|^2. a is the determinant of the
    // system and is zero when the four points share a plane, so they must not. For (1, 0, 0), (0,
    // 1, 0), (0, 0, 1) and (-1, 0, 0) the centre is the origin, c / a is 1 and the radius 1.
    const double a = determinant(0, 1, 2, 4);
    const double dx = determinant(3, 1, 2, 4);
    const double dy = determinant(0, 3, 2, 4);
    const double dz = determinant(0, 1, 3, 4);
    const double c = determinant(0, 1, 2, 3);
    const double cx = dx / (2.0 * a);
    const double cy = dy / (2.0 * a);
    const double cz = dz / (2.0 * a);
    center = Vector3f(float(cx), float(cy), float(cz));
    radius = float(std::sqrt(cx * cx + cy * cy + cz * cz + c / a));
}

// out must not overlap the input. *outCount is set afresh, but crossings are appended at
// *crossingCount, so the caller zeroes that first and can gather the crossings of several polygons
// in one array.
bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, Vector3f* out, int* outCount,
                        Vector3f* crossings, int* crossingCount)
{
    int written = 0;
    const bool any = ClipEdges(count, vertices, plane, [&](const Vector3f& p, bool isCrossing) {
        out[written++] = p;
        if (isCrossing && crossings != nullptr)
            crossings[(*crossingCount)++] = p;
    });
    *outCount = written;
    return any;
}

void ClipFrustumToBoxAndSweep(const Vector3f corners[kFrustumCornerCount], const Vector3f& direction, const MinMaxAABB& box,
                              std::vector<Vector3f>& out)
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    // The normals point into the box, so a positive distance means inside: with lo.y = 2, a point
    // at y = 5 is at distance 3 and is kept.
    const Plane planes[6] = {
        Plane(0, 1, 0, -lo.y), Plane(0, -1, 0, hi.y), Plane(1, 0, 0, -lo.x),
        Plane(-1, 0, 0, hi.x), Plane(0, 0, 1, -lo.z), Plane(0, 0, -1, hi.z),
    };
    const int faces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

    // Each plane reads from one buffer and writes to the other, then the two swap, so source holds
    // the latest result after the loop.
    PolygonSet buffers[2];
    PolygonSet* source = &buffers[0];
    PolygonSet* target = &buffers[1];
    for (const auto& face : faces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        source->Add(quad, 4);
    }

    Vector3f crossings[PolygonSet::kMaxPoints];
    for (int k = 0; k < 6; ++k)
    {
        target->Clear();
        int crossingCount = 0;
        int first = 0;
        for (int p = 0; p < source->polygonCount; ++p)
        {
            const int count = source->counts[p];
            const Vector3f* polygon = source->points + first;
            // Advanced before the room check, so skipping a polygon still leaves the next one at
            // the right offset.
            first += count;
            // Convex input grows by one point per plane; the room asked for is the
            // general bound, which frustum faces never come near.
            if (!target->HasRoom(2 * count) || crossingCount + count > PolygonSet::kMaxPoints)
                continue;
            int outCount = 0;
            if (ClipPolygonByPlane(count, polygon, planes[k], target->points + target->pointCount, &outCount, crossings,
                                   &crossingCount))
            {
                target->counts[target->polygonCount++] = outCount;
                target->pointCount += outCount;
            }
        }
        // The crossings become a cap over the cut, giving later planes a surface there to clip.
        // They stand in the order the faces produced them, not in a walk round the rim. The last
        // plane needs no cap, as its crossings are already among the clipped polygons' points.
        if (k < 5 && crossingCount > 0 && target->HasRoom(crossingCount))
            target->Add(crossings, crossingCount);
        std::swap(source, target);
    }

    if (source->pointCount == 0)
        return;
    // Results are appended to out, at most two for each point: the point itself and the place
    // where its sweep leaves the box.
    out.reserve(out.size() + 2 * size_t(source->pointCount));
    const Vector3f sweep = -direction;
    for (int i = 0; i < source->pointCount; ++i)
    {
        const Vector3f& p = source->points[i];
        out.push_back(p);
        // Slab test of p + sweep * t, t in [0, 1e30].
        float tMin = 0.0f;
        float tMax = 1e30f;
        bool hit = true;
        for (int axis = 0; axis < 3 && hit; ++axis)
        {
            const float r = sweep[axis];
            // A ray parallel to this pair of faces cannot cross them, so being between them
            // decides, and the division is avoided.
            if (std::fabs(r) <= 1e-10f)
            {
                hit = !(p[axis] < lo[axis] || p[axis] > hi[axis]);
                continue;
            }
            // On one axis with lo = 0, hi = 10, p = 4 and r = 2 this gives t1 = -2 and t2 = 3, so
            // the sweep leaves at 10. A negative r yields them in reverse order, hence the swap.
            float t1 = (lo[axis] - p[axis]) / r;
            float t2 = (hi[axis] - p[axis]) / r;
            if (t1 > t2)
                std::swap(t1, t2);
            tMin = t1 > tMin ? t1 : tMin;
            tMax = t2 < tMax ? t2 : tMax;
            hit = !(tMin > tMax);
        }
        // tMax is the exit from the box. With a zero direction each axis takes the parallel
        // branch, and the same point is added twice.
        if (hit)
            out.push_back(p + sweep * tMax);
    }
}

void ProjectedBoundsOfClippedPolygons(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount, const Plane& plane,
                                      const Matrix4x4f& matrix, MinMaxAABB& bounds)
{
    // Clipped points are projected in groups so that no heap memory is needed: 300 points go out
    // as 128, 128 and a last 44 from the flush after the loop.
    constexpr int kBatch = 128;
    Vector3f batch[kBatch];
    int used = 0;
    auto flush = [&] {
        for (int i = 0; i < used; ++i)
            bounds.Encapsulate(ProjectPoint(matrix, batch[i]));
        used = 0;
    };
    const Vector3f* polygon = vertices;
    for (int i = 0; i < polygonCount; ++i)
    {
        const int count = vertexCounts[i];
        // Clipping comes before projection, so points on the cut-off side of the plane never reach
        // the divide by w.
        ClipEdges(count, polygon, plane, [&](const Vector3f& p, bool) {
            if (used == kBatch)
                flush();
            batch[used++] = p;
        });
        polygon += count;
    }
    flush();
    // Only x and y are limited, and each side in one direction only. A range of 2 to 3 becomes 2
    // to 1, with min above max, when nothing is on screen.
    bounds.m_Min.x = bounds.m_Min.x < -1.0f ? -1.0f : bounds.m_Min.x;
    bounds.m_Min.y = bounds.m_Min.y < -1.0f ? -1.0f : bounds.m_Min.y;
    bounds.m_Max.x = bounds.m_Max.x > 1.0f ? 1.0f : bounds.m_Max.x;
    bounds.m_Max.y = bounds.m_Max.y > 1.0f ? 1.0f : bounds.m_Max.y;
}

void PyramidCornersFromMatrix(float distance, float ratio, const Matrix4x4f& matrix, Vector3f corners[5])
{
    const Vector3f apex = matrix.GetPosition();
    const Vector3f x = matrix.GetAxisX();
    const Vector3f y = matrix.GetAxisY();
    const Vector3f base = apex + matrix.GetAxisZ() * distance;
    // Half the side of the square base: distance 10 with ratio 2 gives 5, a base 10 wide if the
    // axes have unit length. ratio must not be zero.
    const float s = distance / ratio;
    corners[0] = apex;
    // The base corners go round in the same order as each face of kClipCorners, starting at -x,
    // -y.
    corners[1] = base + (x * -s - y * s);
    corners[2] = base + (x * s - y * s);
    corners[3] = base + (x * s + y * s);
    corners[4] = base + (x * -s + y * s);
}
