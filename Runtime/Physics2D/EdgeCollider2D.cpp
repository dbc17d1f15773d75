// EdgeCollider2D: the points mapped into the body's frame, neighbours closer
// than about 0.0071 dropped, one two-sided edge fixture per segment.
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Physics2D/internal/PointListTransfer.h"

namespace
{
// Squared distance under which a point joins its kept neighbour.
const float kPointWeldDistanceSquared = 5.0249997e-5f;

// Left squared to avoid a square root; the constant it is compared with is squared too.
float DistanceSquared(const b2Vec2& a, const b2Vec2& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
}

void EdgeCollider2D::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !GetRendererMeshBounds(*gameObject, bounds))
        return;
    if (bounds.m_Extent.x < kPointWeldDistanceSquared)
    {
        m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
        return;
    }
    // A horizontal line through the centre of the bounds, over their full width: centre (1, 2)
    // with an x extent of 2 gives (-1, 2) and (3, 2).
    const Vector2f points[2] = {Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y),
                                Vector2f(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.y)};
    SetPoints(points, 2);
}

void EdgeCollider2D::CreateShapes(Rigidbody2D* ignore)
{
    // An inactive object is not an error: it gets no shapes and its error state stays untouched,
    // unlike too few points below.
    if (!IsGameObjectActive())
        return;
    if (m_Points.size() < 2)
    {
        SetErrorState(kColliderShapeCreationFailed);
        return;
    }
    Matrix4x4f matrix;
    b2Body* body = FindAttachBody(ignore, matrix);
    std::vector<b2Vec2> kept;
    kept.reserve(m_Points.size());
    for (const Vector2f& point : m_Points)
    {
        const Vector3f mapped = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
        const b2Vec2 vertex(mapped.x, mapped.y);
        // Measured from the last kept point, not from the previous input point, so small steps add
        // up: with x = 0, 0.005 and 0.01 the second is dropped (0.000025) and the third kept
        // (0.0001).
        if (kept.empty() || DistanceSquared(vertex, kept.back()) > kPointWeldDistanceSquared)
            kept.push_back(vertex);
    }
    // Distinct points can still end as one vertex, since distances are taken after the mapping. A
    // NaN first point also ends here: comparisons with NaN are false, so nothing is kept after it.
    if (kept.size() < 2)
    {
        SetErrorState(kColliderShapeCreationFailed);
        return;
    }
    for (size_t i = 1; i < kept.size(); ++i)
    {
        // NaN points fail here too.
        if (!(DistanceSquared(kept[i - 1], kept[i]) >= kPointWeldDistanceSquared))
        {
            SetErrorState(kColliderShapeCreationFailed);
            return;
        }
    }
    const int segments = int(kept.size()) - 1;
    // Sized once, before the loop: shapes holds the addresses of these elements, and a vector that
    // grew would move them.
    std::vector<b2EdgeShape> edges(static_cast<size_t>(segments));
    std::vector<const b2Shape*> shapes(static_cast<size_t>(segments));
    const float skin = GetSkinRadius();
    for (int i = 0; i < segments; ++i)
    {
        edges[i].SetTwoSided(kept[i], kept[i + 1]);
        // Replaces the polygon radius that the b2EdgeShape constructor sets by default.
        edges[i].m_radius = skin;
        shapes[i] = &edges[i];
    }
    CreateFixtures(body, shapes.data(), segments);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    if (count < 2)
        return false;
    m_Points.assign(points, points + count);
    RecreateShapes(true, nullptr);
    // True means that the points were stored, not that a shape exists: two equal points pass here
    // and are refused in CreateShapes.
    return true;
}

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferPointList(transfer, m_Points, "m_Points");
}

IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)
IMPLEMENT_ENGINE_CLASS(EdgeCollider2D)
