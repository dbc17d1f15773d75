// Polygon colliders: the paths tessellated with the odd winding rule, the
// triangles merged into convex pieces Box2D takes, primitives and the serialized
// path list.
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Graphics/Sprite/ContourTessellation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Physics2D/internal/PointListTransfer.h"

namespace
{
// Sizes the point buffer in CreateShapes as well as limiting the merge, so it must not exceed the
// number of vertices a b2PolygonShape can hold.
const int kMaximumPieceVertices = 8;
// Squared distance under which a point joins the kept one before it.
const float kPathWeldDistanceSquared = 2.5e-5f;

// Twice the signed area of triangle o, a, b: positive for a left turn, zero for points in line.
// For (0,0), (1,0), (0,1) it is 1.
float Cross(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Merges triangles that share an edge while the merged piece stays convex and
// within 8 points, piece by piece in tessellation order (the way the
// tessellator's own convex merge goes).
std::vector<std::vector<uint32_t>> MergeConvex(const std::vector<Vector2f>& vertices, const std::vector<uint32_t>& triangles)
{
    std::vector<std::vector<uint32_t>> pieces;
    // Each group of three indices becomes one starting piece; an incomplete group at the end is
    // ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        pieces.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
    std::vector<bool> alive(pieces.size(), true);
    // The piece each directed edge belongs to.
    std::map<std::pair<uint32_t, uint32_t>, size_t> owners;
    // Triangles of the same winding run along a shared edge in opposite directions, so the
    // neighbour across edge (a, b) is the owner of (b, a).
    for (size_t p = 0; p < pieces.size(); ++p)
        for (size_t k = 0; k < 3; ++k)
            owners[{pieces[p][k], pieces[p][(k + 1) % 3]}] = p;

    for (size_t p = 0; p < pieces.size(); ++p)
    {
        bool merged = true;
        // Starts again from the first edge after each merge, because the piece then has new edges
        // and perhaps new neighbours. It stops once a full pass over the edges finds nothing to
        // join.
        while (merged && alive[p])
        {
            merged = false;
            std::vector<uint32_t>& piece = pieces[p];
            for (size_t k = 0; k < piece.size() && !merged; ++k)
            {
                const uint32_t a = piece[k], b = piece[(k + 1) % piece.size()];
                auto found = owners.find({b, a});
                if (found == owners.end() || found->second == p || !alive[found->second])
                    continue;
                const std::vector<uint32_t>& other = pieces[found->second];
                // The two ends of the shared edge occur in both pieces, hence the minus 2: two
                // triangles give 3 + 3 - 2 = 4 points.
                if (piece.size() + other.size() - 2 > size_t(kMaximumPieceVertices))
                    continue;
                // This piece from b round to a, then the other's points between a and b.
                std::vector<uint32_t> joined;
                // With piece {0,1,2}, other {2,1,3} and shared edge 1 to 2, this loop gives 2, 0,
                // 1. The next one adds 3, making the outline {2,0,1,3}.
                for (size_t j = 0; j < piece.size(); ++j)
                    joined.push_back(piece[(k + 1 + j) % piece.size()]);
                size_t at = 0;
                while (other[at] != a)
                    ++at;
                // Starts after a and stops before b, since both are already in the list.
                for (size_t j = 1; j + 1 < other.size(); ++j)
                    joined.push_back(other[(at + j) % other.size()]);
                bool convex = true;
                for (size_t j = 0; j < joined.size() && convex; ++j)
                {
                    const Vector2f& previous = vertices[joined[(j + joined.size() - 1) % joined.size()]];
                    const Vector2f& current = vertices[joined[j]];
                    const Vector2f& next = vertices[joined[(j + 1) % joined.size()]];
                    // Only counterclockwise pieces pass. Zero is allowed, so points in a straight
                    // line do not block a merge.
                    convex = Cross(previous, current, next) >= 0.0f;
                }
                if (!convex)
                    continue;
                // Copied out first, because erasing {b, a} below invalidates the iterator.
                const size_t absorbed = found->second;
                alive[absorbed] = false;
                owners.erase({a, b});
                owners.erase({b, a});
                piece = std::move(joined);
                // Gives the outer edges of the absorbed piece to p; otherwise later lookups would
                // still lead to the dead piece.
                for (size_t j = 0; j < piece.size(); ++j)
                    owners[{piece[j], piece[(j + 1) % piece.size()]}] = p;
                merged = true;
            }
        }
    }

    std::vector<std::vector<uint32_t>> convex;
    for (size_t p = 0; p < pieces.size(); ++p)
        if (alive[p])
            convex.push_back(std::move(pieces[p]));
    return convex;
}
}

// ---- Decomposition ----

std::vector<Vector2f> TransformPolygonPath(const Polygon2D::Path& path, const Matrix4x4f& matrix)
{
    std::vector<Vector2f> kept;
    kept.reserve(path.size());
    for (const Vector2f& point : path)
    {
        const Vector3f mapped = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
        // One bad point discards the whole path rather than leaving a distorted outline. The limit
        // is on the squared length, so 1e12 means a distance of 1e6; z counts here although it is
        // dropped afterwards.
        if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y) || !std::isfinite(mapped.z) ||
            mapped.x * mapped.x + mapped.y * mapped.y + mapped.z * mapped.z > 1e12f)
            return {};
        const Vector2f flat(mapped.x, mapped.y);
        if (!kept.empty())
        {
            const float dx = flat.x - kept.back().x, dy = flat.y - kept.back().y;
            // Measured from the last kept point, not the previous source point. With x at 0, 0.003
            // and 0.006 the second is dropped (9e-6) and the third kept (3.6e-5). The last point
            // is not compared with the first.
            if (!(dx * dx + dy * dy > kPathWeldDistanceSquared))
                continue;
        }
        kept.push_back(flat);
    }
    return kept;
}

bool DecomposePolygon(const Polygon2D& polygon, const Matrix4x4f& matrix, std::vector<std::vector<Vector2f>>& pieces,
                      bool& removed)
{
    // Both outputs are cleared first, so nothing from an earlier call shows through when this
    // returns false.
    pieces.clear();
    removed = false;
    std::vector<std::vector<Vector2f>> contours;
    for (size_t i = 0; i < polygon.GetPathCount(); ++i)
    {
        // Counts the source points, before mapping and welding can reduce them.
        if (polygon.GetPath(i).size() < 3)
            continue;
        contours.push_back(TransformPolygonPath(polygon.GetPath(i), matrix));
    }
    if (contours.empty())
        return false;

    std::vector<Vector2f> vertices;
    std::vector<uint32_t> triangles;
    if (!TessellateContours(contours, kContourWindingOdd, vertices, triangles) || triangles.empty())
        return false;

    for (const std::vector<uint32_t>& piece : MergeConvex(vertices, triangles))
    {
        std::vector<Vector2f> kept;
        for (uint32_t index : piece)
        {
            // The tessellator returns its own vertices, for example where paths cross, so close
            // neighbours can appear even though the paths were welded before.
            const Vector2f& point = vertices[index];
            if (!kept.empty())
            {
                const float dx = point.x - kept.back().x, dy = point.y - kept.back().y;
                if (dx * dx + dy * dy <= kPathWeldDistanceSquared)
                    continue;
            }
            kept.push_back(point);
        }
        // Welding can shrink a piece to a point or a line. Such pieces are dropped one by one, so
        // the rest of the outline still gets its shapes.
        if (kept.size() <= 2 || !ValidatePolygonForBox2D(kept.data(), int(kept.size())))
        {
            removed = true;
            continue;
        }
        pieces.push_back(std::move(kept));
    }
    // If every piece was refused, this is false while removed is true; CreateShapes then reports
    // the creation failure and not the removal.
    return !pieces.empty();
}

// Sine drives x and cosine y, which puts the first point at the top and runs clockwise: 4 points
// of radius 1 around the origin are (0,1), (1,0), (0,-1), (-1,0). A count of zero or less passes
// no points on.
void CreateRegularPolygon(Polygon2D& polygon, int n, float rx, float ry, float cx, float cy)
{
    std::vector<Vector2f> points(static_cast<size_t>(n > 0 ? n : 0));
    const float step = 6.2831855f / float(n);
    float angle = 0.0f;
    for (Vector2f& point : points)
    {
        point = Vector2f(cx + rx * std::sin(angle), cy + ry * std::cos(angle));
        angle += step;
    }
    polygon.SetPoints(points.data(), points.size());
}

// ---- PolygonColliderBase2D ----

void PolygonColliderBase2D::CreateShapes(Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    const Polygon2D& polygon = GetPolygon();
    if (polygon.GetPathCount() == 0 || polygon.GetPath(0).size() < 3)
        return;
    Matrix4x4f matrix;
    // Supplies the matrix as well as the body, so it has to come before the decomposition that
    // maps the paths with it.
    b2Body* body = FindAttachBody(ignore, matrix);
    std::vector<std::vector<Vector2f>> pieces;
    bool removed = false;
    if (!DecomposePolygon(polygon, matrix, pieces, removed))
    {
        SetErrorState(kColliderShapeCreationFailed);
        return;
    }
    // Sized once and never grown, because list holds pointers into it that must stay valid until
    // CreateFixtures returns.
    std::vector<b2PolygonShape> shapes(pieces.size());
    std::vector<const b2Shape*> list(pieces.size());
    const float skin = GetSkinRadius();
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        // Large enough for every piece: MergeConvex stops at 8 points and the weld after it only
        // removes some.
        b2Vec2 points[kMaximumPieceVertices];
        for (size_t j = 0; j < pieces[i].size(); ++j)
            points[j] = ToB2(pieces[i][j]);
        shapes[i].Set(points, int32(pieces[i].size()));
        // Replaces the radius that b2PolygonShape takes from Box2D's compile-time constant.
        shapes[i].m_radius = skin;
        list[i] = &shapes[i];
    }
    CreateFixtures(body, list.data(), int(list.size()));
    // Marks a partial result: the fixtures for the remaining pieces have been requested by now.
    if (removed)
        SetErrorState(kColliderShapesRemoved);
}

IMPLEMENT_ENGINE_CLASS(PolygonColliderBase2D)

// ---- PolygonCollider2D ----

void PolygonCollider2D::Reset()
{
    Super::Reset();
    CreateRegularPolygon(m_Poly, 5, 1.0f, 1.0f, 0.0f, 0.0f);
}

void PolygonCollider2D::ResetAndNotify()
{
    Super::ResetAndNotify();
    // A game object that draws a sprite gives its outline through SetPathsFromSprite
    // once the sprite renderer is built; until then the renderer's bounds decide.
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GetRendererMeshBounds(*gameObject, bounds))
    {
        // The extents are half sizes, so the larger one serves as the radius: extents of 2 and 0.5
        // give a pentagon of radius 2.
        float radius = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        // The negated test also catches NaN, along with zero for a renderer with empty bounds.
        if (!(radius > 0.0f))
            radius = 1.0f;
        CreateRegularPolygon(m_Poly, 5, radius, radius, bounds.m_Center.x, bounds.m_Center.y);
    }
    else
    {
        CreateRegularPolygon(m_Poly, 5, 1.0f, 1.0f, 0.0f, 0.0f);
    }
}

bool PolygonCollider2D::SetPathsFromSprite(Sprite& sprite)
{
    // Generated into a local polygon so that a sprite without an outline leaves m_Poly and the
    // fixtures untouched.
    Polygon2D outline;
    outline.GenerateFromSprite(sprite, Vector2f(0.0f, 0.0f), 0.25f, 200, true);
    if (outline.GetPathCount() == 0)
        return false;
    m_Poly = outline;
    RecreateShapes(true, nullptr);
    return true;
}

void PolygonCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    // The outline must change before the rebuild, since CreateShapes reads it through GetPolygon;
    // the other setters follow the same order.
    m_Poly.SetPoints(points, count);
    RecreateShapes(true, nullptr);
}

void PolygonCollider2D::SetPath(int index, const Vector2f* points, size_t count)
{
    m_Poly.SetPath(index, points, count);
    RecreateShapes(true, nullptr);
}

void PolygonCollider2D::SetPathCount(int count)
{
    m_Poly.SetPathCount(count);
    RecreateShapes(true, nullptr);
}

// Adds up all paths, including those with fewer than 3 points, which DecomposePolygon skips.
int PolygonCollider2D::GetTotalPointCount() const
{
    size_t total = 0;
    for (size_t i = 0; i < m_Poly.GetPathCount(); ++i)
        total += m_Poly.GetPath(i).size();
    return int(total);
}

// The scale is used as radii, not as a full size: 4 sides with scale (1,1) give a diamond 2 units
// wide and high.
void PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset)
{
    CreateRegularPolygon(m_Poly, sides, scale.x, scale.y, offset.x, offset.y);
    RecreateShapes(true, nullptr);
}

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Chosen at compile time. This branch only describes the layout: the count is 0 and path is an
    // empty sample, so that the element type is still described. The Begin and End calls must stay
    // paired, innermost closed first.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        int32_t count = 0;
        Polygon2D::Path path;
        transfer.BeginField("m_Poly", "Polygon2D", &m_Poly, kNoTransferMetaFlags);
        transfer.BeginField("m_Paths", "vector", &count, kNoTransferMetaFlags);
        transfer.BeginArrayField("Array", "Array", &count, kNoTransferMetaFlags);
        TransferPointList(transfer, path, "data");
        transfer.EndArrayField();
        transfer.EndField();
        transfer.EndField();
    }
    else if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        // Polygon2D is reached by count and index, so the list goes through a temporary vector:
        // filled from the polygon when writing, moved back into it when reading.
        std::vector<Polygon2D::Path> paths;
        if constexpr (TransferFunction::IsWriting())
            for (size_t i = 0; i < m_Poly.GetPathCount(); ++i)
                paths.push_back(m_Poly.GetPath(i));
        transfer.Transfer(paths, "m_Paths");
        if constexpr (TransferFunction::IsReading())
        {
            // Makes the slots that the loop then fills through GetPath, and so has to come first.
            // Reading replaces the outline but does not itself call RecreateShapes.
            m_Poly.SetPathCount(int(paths.size()));
            for (size_t i = 0; i < paths.size(); ++i)
                m_Poly.GetPath(i) = std::move(paths[i]);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)
IMPLEMENT_ENGINE_CLASS(PolygonCollider2D)
