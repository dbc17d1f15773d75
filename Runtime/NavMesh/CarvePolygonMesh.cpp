// CarvePolygonMesh: welding, hull clipping, re-triangulation of what is left of a
// polygon, greedy merging back into convex pieces, compaction and linking.
#include "Runtime/NavMesh/CarvePolygonMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Cuts convex hulls out of a mesh of convex polygons. Vertices enter on a grid and in a hash
// table, and polygons refer to them by index. For each hull, a polygon is clipped to the part
// inside; if anything is inside, the rest is cut into triangles around that part, merged into
// convex pieces of up to six corners and appended in the polygon's place, with its user data.
// Finalize comes last: it renumbers the vertices and links polygons that share an edge, which
// works only because equal corners were welded to one index.
const int kBucketCount = 4096;
const int kMaxClipPoints = 32;
const int kMaxCorners = 6;
// Edge sources at or above this name a hull plane, below it an edge of the source polygon.
const uint8_t kPlaneSource = 0x80;

// Rounds to the nearest grid line, halves upwards also below zero: with step 0.25, 0.375 gives
// floor(1.5 + 0.5) = 2 and -0.375 gives floor(-1.5 + 0.5) = -1.
int GridCoordinate(float value, float step) { return int(std::floor(value / step + 0.5f)); }

// True only for an area of exactly zero, as with repeated or collinear points; thin slivers pass.
bool IsDegenerate(const Vector3f& a, const Vector3f& b, const Vector3f& c) { return SqrMagnitude(Cross(b - a, c - a)) == 0.0f; }

// (w.x - u.x)(v.z - u.z) - (w.z - u.z)(v.x - u.x): positive at a convex corner v.
float CornerTurn(const Vector3f& u, const Vector3f& v, const Vector3f& w)
{
    // Twice the triangle's signed area seen in the XZ plane; height plays no part.
    return (w.x - u.x) * (v.z - u.z) - (w.z - u.z) * (v.x - u.x);
}
}

// A closed outline of fixed capacity. sources[i] names the edge that ends at points[i], coming
// from the point before it; SubtractHull relies on this convention.
struct CarvePolygonMesh::PointList
{
    Vector3f points[kMaxClipPoints];
    uint8_t sources[kMaxClipPoints];
    int count = 0;

    void Add(const Vector3f& point, uint8_t source)
    {
        // Points beyond the capacity are dropped without a report.
        if (count < kMaxClipPoints)
        {
            points[count] = point;
            sources[count] = source;
            ++count;
        }
    }
};

// The step is widened so that a whole number of steps fits one unit: 0.3 gives trunc(3.33) = 3 and
// so a step of 1/3. It must be above 0 and at most 1, since a larger one truncates to a division
// by zero.
CarvePolygonMesh::CarvePolygonMesh(float step)
    : m_Buckets(kBucketCount, kNoVertex)
    , m_Chain(kMaxVertices + 1, kNoVertex)
    , m_Step(1.0f / std::trunc(1.0f / step))
{
}

void CarvePolygonMesh::Reserve(int vertexCount, int polygonCount)
{
    m_Vertices.reserve(size_t(std::max(vertexCount, 0)));
    m_Polygons.reserve(size_t(std::max(polygonCount, 0)));
    m_UserData.reserve(size_t(std::max(polygonCount, 0)));
}

Vector3f CarvePolygonMesh::Snap(const Vector3f& point) const
{
    return Vector3f(m_Step * float(GridCoordinate(point.x, m_Step)), m_Step * float(GridCoordinate(point.y, m_Step)),
                    m_Step * float(GridCoordinate(point.z, m_Step)));
}

// Puts the new vertex at the head of its bucket's chain. When the mesh is full it sets the
// overflow flag and answers kNoVertex, which callers store like an index.
uint16_t CarvePolygonMesh::AppendVertex(const Vector3f& snapped, int ix, int iy, int iz)
{
    if (int(m_Vertices.size()) >= kMaxVertices)
    {
        m_Overflowed = true;
        return kNoVertex;
    }
    // Must stay the same formula as in AddWeldedVertex, or lookups would search the wrong bucket.
    // Unsigned arithmetic lets negative coordinates wrap, and the mask needs a power-of-two bucket
    // count.
    const uint32_t hash = 0x8DA6B343u * uint32_t(ix) + 0xD8163841u * uint32_t(iy) + 0xCB1AB31Fu * uint32_t(iz);
    const uint32_t bucket = hash & (kBucketCount - 1);
    const uint16_t index = uint16_t(m_Vertices.size());
    m_Chain[index] = m_Buckets[bucket];
    m_Buckets[bucket] = index;
    m_Vertices.push_back(snapped);
    return index;
}

// Appends without looking for an equal vertex, so duplicates stay separate; the vertex is still
// hashed, and later welded additions can find it.
uint16_t CarvePolygonMesh::AddVertex(const Vector3f& point)
{
    const int ix = GridCoordinate(point.x, m_Step), iy = GridCoordinate(point.y, m_Step), iz = GridCoordinate(point.z, m_Step);
    return AppendVertex(Vector3f(m_Step * float(ix), m_Step * float(iy), m_Step * float(iz)), ix, iy, iz);
}

// Reuses a vertex at the same grid position, so that pieces cut separately end up with common
// indices along common edges.
uint16_t CarvePolygonMesh::AddWeldedVertex(const Vector3f& point)
{
    const int ix = GridCoordinate(point.x, m_Step), iy = GridCoordinate(point.y, m_Step), iz = GridCoordinate(point.z, m_Step);
    const Vector3f snapped(m_Step * float(ix), m_Step * float(iy), m_Step * float(iz));
    const uint32_t hash = 0x8DA6B343u * uint32_t(ix) + 0xD8163841u * uint32_t(iy) + 0xCB1AB31Fu * uint32_t(iz);
    for (uint16_t i = m_Buckets[hash & (kBucketCount - 1)]; i != kNoVertex; i = m_Chain[i])
    {
        if (m_Vertices[i] == snapped)
            return i;
    }
    return AppendVertex(snapped, ix, iy, iz);
}

// Corners past the sixth are dropped. Neighbours start at zero, meaning no link, and the user data
// is pushed alongside because both arrays share one index.
void CarvePolygonMesh::AddPolygon(const uint16_t* corners, int cornerCount, int32_t userData)
{
    CarvePolygon polygon = {};
    polygon.vertexCount = uint8_t(std::clamp(cornerCount, 0, kMaxCorners));
    for (int i = 0; i < polygon.vertexCount; ++i)
        polygon.vertices[i] = corners[i];
    m_Polygons.push_back(polygon);
    m_UserData.push_back(userData);
}

// Answers 1 when all points lie in front of the plane (outside the hull), -1 when the input can
// stay as it is, and 0 when output holds the part behind or on the plane. Output is written only
// for 0.
int CarvePolygonMesh::ClassifyAndSplit(const PointList& input, const CarvePlane& plane, int planeIndex, PointList& output) const
{
    float distances[kMaxClipPoints];
    float smallest = INFINITY, largest = -INFINITY;
    for (int i = 0; i < input.count; ++i)
    {
        // Points within one step of the plane count as lying on it, so that no crossing is made
        // right beside an existing corner.
        float d = Dot(plane.normal, input.points[i]) + plane.d;
        if (std::fabs(d) < m_Step)
            d = 0.0f;
        distances[i] = d;
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
    }
    if (largest < 0.0f)
        return -1;
    if (smallest > 0.0f)
        return 1;
    // The single point lies on the plane here, both other cases having returned, and is kept.
    if (input.count == 1)
        return -1;

    output.count = 0;
    // Plane 3 becomes 0x83; indices up to 127 fit above the edge names.
    const uint8_t planeSource = uint8_t(kPlaneSource + planeIndex);
    for (int i = 0; i < input.count; ++i)
    {
        const int prev = i == 0 ? input.count - 1 : i - 1;
        const float dcur = distances[i], dprev = distances[prev];
        const Vector3f& cur = input.points[i];
        const Vector3f& before = input.points[prev];
        if ((dcur < 0.0f && dprev > 0.0f) || (dcur > 0.0f && dprev < 0.0f))
        {
            // The signs differ strictly, so the divisor is never zero: from 1 to -3 the crossing
            // lies at 1 / 4 of the way. On the way in, the edge ending at the crossing runs along
            // the plane; on the way out, it is the rest of the input edge.
            const Vector3f crossing = before + (cur - before) * (dprev / (dprev - dcur));
            output.Add(crossing, dcur < 0.0f ? planeSource : input.sources[i]);
        }
        // A corner on the plane reached from outside is joined to the previous kept point along
        // the plane, hence the plane's name.
        if (dcur <= 0.0f)
            output.Add(cur, dprev > 0.0f && dcur == 0.0f ? planeSource : input.sources[i]);
    }
    return 0;
}

// Each plane cuts what the previous ones left. The polygon ends up empty as soon as one plane has
// all of it in front.
void CarvePolygonMesh::IntersectWithHull(PointList& polygon, const CarveHull& hull) const
{
    for (size_t p = 0; p < hull.size() && polygon.count > 0; ++p)
    {
        PointList split;
        const int side = ClassifyAndSplit(polygon, hull[p], int(p), split);
        if (side == 1)
            polygon.count = 0;
        else if (side == 0)
            polygon = split;
    }
}

// Triangulates the source outside the clipped part in two passes: first a triangle from each
// clipped edge made by a plane to the source corner farthest in front of it, then fans from the
// clipped points that fill the gaps between those triangles and the source edges. A source wholly
// inside the hull yields no pieces.
void CarvePolygonMesh::SubtractHull(const PointList& source, const PointList& clipped, const CarveHull& hull,
                                    std::vector<Piece>& pieces) const
{
    const int n = source.count, m = clipped.count;
    bool covered[kMaxClipPoints] = {};
    // covered[k] marks the source edge from corner k - 1 to k as done, at first because part of it
    // still bounds the clipped polygon.
    for (int j = 0; j < m; ++j)
    {
        if (clipped.sources[j] < kPlaneSource && clipped.sources[j] < n)
            covered[clipped.sources[j]] = true;
    }
    // Snapped once per point, so that triangles sharing it hold equal corners, which merging
    // compares.
    Vector3f snapped[kMaxClipPoints];
    for (int j = 0; j < m; ++j)
        snapped[j] = Snap(clipped.points[j]);

    // A triangle with clipped points is checked as computed and as it will be stored.
    auto emit = [&](int j, const Vector3f& rawB, const Vector3f& snapB, const Vector3f& c) -> bool {
        if (IsDegenerate(clipped.points[j], rawB, c) || IsDegenerate(snapped[j], snapB, c))
            return false;
        pieces.push_back(Piece{snapped[j], snapB, c});
        return true;
    };
    auto emitCorners = [&](int j, const Vector3f& b, const Vector3f& c) { return emit(j, b, b, c); };

    // The hull only touches the polygon: a fan from that point to the source edges, where edges in
    // line with the point give no area and are dropped.
    if (m == 1)
    {
        for (int k = 0; k < n; ++k)
        {
            if (!covered[k])
                emitCorners(0, source.points[k], source.points[(k + 1) % n]);
        }
        return;
    }

    // For clipped point j, first is the apex over the plane edge that ends there and last the apex
    // over the one that starts there; -1 means none.
    int first[kMaxClipPoints], last[kMaxClipPoints];
    std::fill(first, first + m, -1);
    std::fill(last, last + m, -1);
    for (int j = 0; j < m; ++j)
    {
        if (clipped.sources[j] < kPlaneSource)
            continue;
        const CarvePlane& plane = hull[size_t(clipped.sources[j] - kPlaneSource)];
        int far = -1;
        float farthest = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            const float d = Dot(plane.normal, source.points[k]) + plane.d;
            if (d > farthest)
            {
                farthest = d;
                far = k;
            }
        }
        if (far < 0)
            continue;
        const int prev = j == 0 ? m - 1 : j - 1;
        first[j] = far;
        last[prev] = far;
        // The clipped edge is taken backwards, which gives the outside triangle the source's
        // winding. The apex stays recorded even if this triangle is dropped.
        emit(j, clipped.points[prev], snapped[prev], source.points[far]);
    }
    for (int j = 0; j < m; ++j)
    {
        if (first[j] >= 0 && first[j] != last[j])
        {
            int k = first[j];
            // Walks forward from the apex until the other apex, a covered edge or a triangle
            // without area; the step count limits it to one lap when there is no other apex.
            for (int steps = 0; steps < n && k != last[j]; ++steps)
            {
                const int next = (k + 1) % n;
                if (covered[next] || !emitCorners(j, source.points[k], source.points[next]))
                    break;
                covered[next] = true;
                k = next;
            }
        }
        // The same walk backwards from the other apex; edges filled by the forward walk are
        // covered and stop it.
        if (last[j] >= 0 && last[j] != first[j])
        {
            int k = last[j];
            for (int steps = 0; steps < n && k != first[j]; ++steps)
            {
                const int prev = (k + n - 1) % n;
                if (covered[k] || !emitCorners(j, source.points[prev], source.points[k]))
                    break;
                covered[k] = true;
                k = prev;
            }
        }
    }
}

// Joins two pieces along the first common edge found, leaving merged untouched on failure. Two
// corners are shared, so two triangles give 3 + 3 - 2 = 4 corners.
bool CarvePolygonMesh::TryMergePieces(const Piece& a, const Piece& b, Piece& merged)
{
    const int na = int(a.size()), nb = int(b.size());
    if (na < 3 || nb < 3 || na + nb - 2 > kMaxCorners)
        return false;
    int ia = -1, ib = -1;
    for (int i = 0; i < na && ia < 0; ++i)
    {
        for (int j = 0; j < nb; ++j)
        {
            // With equal winding, the common edge runs in opposite directions in the two pieces.
            if (a[size_t(i)] == b[size_t(j)] && a[size_t((i + 1) % na)] == b[size_t((j + nb - 1) % nb)])
            {
                ia = i;
                ib = j;
                break;
            }
        }
    }
    if (ia < 0)
        return false;
    auto A = [&](int i) -> const Vector3f& { return a[size_t(((i % na) + na) % na)]; };
    auto B = [&](int j) -> const Vector3f& { return b[size_t(((j % nb) + nb) % nb)]; };
    {
        // The corners at both ends of the common edge are where the union could turn inwards, so
        // they are tested first.
        const Vector3f &u = A(ia - 1), &v = A(ia), &w = B(ib + 1);
        if (!((v.z - u.z) * (w.x - u.x) - (v.x - u.x) * (w.z - u.z) > 0.0f))
            return false;
    }
    {
        const Vector3f &u = A(ia + 1), &v = B(ib - 2), &w = A(ia + 2);
        if (!((v.x - u.x) * (w.z - u.z) - (v.z - u.z) * (w.x - u.x) > 0.0f))
            return false;
    }
    // Goes round a from ia + 1 to ia - 1, then round b from ib to ib - 2, taking each shared
    // corner once.
    Piece result;
    for (int k = 0; k < na - 1; ++k)
        result.push_back(A(ia + 1 + k));
    for (int k = 0; k < nb - 1; ++k)
        result.push_back(B(ib + k));
    const int count = int(result.size());
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& u = result[size_t((k + count - 1) % count)];
        const Vector3f& w = result[size_t((k + 1) % count)];
        // Stricter than the tests above: nearly straight corners are refused too.
        if (!(CornerTurn(u, result[size_t(k)], w) > 0.01f))
            return false;
    }
    merged = std::move(result);
    return true;
}

void CarvePolygonMesh::MergePieces(std::vector<Piece>& pieces)
{
    Piece merged;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        Piece working = pieces[i];
        // Runs from the back, so that erasing j does not shift the pieces still to be tried.
        for (size_t j = pieces.size() - 1; j > i; --j)
        {
            if (TryMergePieces(working, pieces[j], merged))
            {
                working = merged;
                pieces.erase(pieces.begin() + std::ptrdiff_t(j));
            }
        }
        pieces[i] = std::move(working);
    }
}

// False when the hull misses the polygon, with pieces untouched. True with no pieces means the
// polygon vanishes entirely.
bool CarvePolygonMesh::CarvePolygonByHull(int polygonIndex, const CarveHull& hull, std::vector<Piece>& pieces)
{
    const CarvePolygon& polygon = m_Polygons[size_t(polygonIndex)];
    PointList source;
    for (int i = 0; i < polygon.vertexCount; ++i)
        source.Add(m_Vertices[polygon.vertices[i]], uint8_t(i));
    PointList clipped = source;
    IntersectWithHull(clipped, hull);
    if (clipped.count == 0)
        return false;
    pieces.clear();
    SubtractHull(source, clipped, hull, pieces);
    MergePieces(pieces);
    return true;
}

bool CarvePolygonMesh::ClipByHulls(const std::vector<CarveHull>& hulls)
{
    bool changed = false;
    std::vector<Piece> pieces;
    pieces.reserve(12);
    for (const CarveHull& hull : hulls)
    {
        // Fixed before the loop: pieces appended below meet only the later hulls.
        const int count = int(m_Polygons.size());
        int removed = 0;
        for (int b = 0; b < count; ++b)
        {
            if (!CarvePolygonByHull(b, hull, pieces))
                continue;
            const int32_t userData = m_UserData[size_t(b)];
            for (const Piece& piece : pieces)
            {
                CarvePolygon carved = {};
                carved.vertexCount = uint8_t(piece.size());
                carved.carved = 1;
                for (size_t i = 0; i < piece.size(); ++i)
                    carved.vertices[i] = AddWeldedVertex(piece[i]);
                m_Polygons.push_back(carved);
                m_UserData.push_back(userData);
            }
            // The removed block grows at the front; its first survivor takes the freed slot.
            m_Polygons[size_t(b)] = m_Polygons[size_t(removed)];
            // With four polygons and 2 and 3 carved, slot 2 takes polygon 0 and slot 3 takes
            // polygon 1; erasing the first two slots then leaves 0, 1 and the new pieces. Only
            // visited slots are refilled, so no polygon is skipped.
            m_UserData[size_t(b)] = m_UserData[size_t(removed)];
            ++removed;
            changed = true;
        }
        m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + removed);
        m_UserData.erase(m_UserData.begin(), m_UserData.begin() + removed);
    }
    return changed;
}

// Numbers vertices by first use, so corners 5, 2, 7 become 0, 1, 2, and drops unused ones. The
// hash chains keep the old numbers, so no vertex may be added afterwards.
void CarvePolygonMesh::CompactVertices()
{
    std::vector<uint16_t> remap(m_Vertices.size(), kNoVertex);
    std::vector<Vector3f> used;
    used.reserve(m_Vertices.size());
    for (CarvePolygon& polygon : m_Polygons)
    {
        for (int i = 0; i < polygon.vertexCount; ++i)
        {
            const uint16_t old = polygon.vertices[i];
            if (old == kNoVertex)
                continue;
            if (remap[old] == kNoVertex)
            {
                remap[old] = uint16_t(used.size());
                used.push_back(m_Vertices[old]);
            }
            polygon.vertices[i] = remap[old];
        }
    }
    m_Vertices = std::move(used);
}

// Polygons of equal winding run a shared edge in opposite directions. Rising edges are sorted, and
// each falling one looks up its reverse. Links are polygon index plus one: if polygon 0 has 3 to 7
// and polygon 4 has 7 to 3, they store 5 and 1.
void CarvePolygonMesh::ConnectPolygons()
{
    struct Edge
    {
        uint16_t v0, v1;
        int polygon;
        int edge;
    };
    std::vector<Edge> edges;
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const CarvePolygon& polygon = m_Polygons[p];
        for (int e = 0; e < polygon.vertexCount; ++e)
        {
            const uint16_t v0 = polygon.vertices[e], v1 = polygon.vertices[(e + 1) % polygon.vertexCount];
            if (v0 < v1)
                edges.push_back({v0, v1, int(p), e});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.v0 != b.v0 ? a.v0 < b.v0 : a.v1 < b.v1; });
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        CarvePolygon& polygon = m_Polygons[p];
        for (int e = 0; e < polygon.vertexCount; ++e)
        {
            const uint16_t v0 = polygon.vertices[e], v1 = polygon.vertices[(e + 1) % polygon.vertexCount];
            if (v0 <= v1)
                continue;
            const Edge key = {v1, v0, 0, 0};
            auto found = std::lower_bound(edges.begin(), edges.end(), key,
                                          [](const Edge& a, const Edge& b) { return a.v0 != b.v0 ? a.v0 < b.v0 : a.v1 < b.v1; });
            if (found == edges.end() || found->v0 != v1 || found->v1 != v0)
                continue;
            polygon.neighbours[e] = uint16_t(found->polygon + 1);
            m_Polygons[size_t(found->polygon)].neighbours[found->edge] = uint16_t(p + 1);
        }
    }
}

// Call once all polygons are added and clipped, since clipping moves polygons and does not update
// links.
void CarvePolygonMesh::Finalize()
{
    CompactVertices();
    ConnectPolygons();
}
