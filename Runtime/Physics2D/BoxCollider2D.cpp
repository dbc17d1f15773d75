// BoxCollider2D: the rectangle's four corners mapped into the body's frame.
#include "Runtime/Physics2D/BoxCollider2D.h"

#include <cmath>
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Turns a size and a centre into one four-cornered Box2D polygon on whichever body the base class
// finds. Each setter stores its value and asks the base class for a rebuild, which destroys the
// old fixture and comes back into CreateShapes. There the corners go through the matrix from
// FindAttachBody, so scale and any rotation relative to the body are baked into the vertices. The
// mapped corners must pass the polygon check before Box2D sees them.
const float kMinimumSide = 0.0001f;

bool IsFinite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Each side not above the minimum (NaN too) becomes it.
Vector2f RaiseSides(const Vector2f& size)
{
    return Vector2f(size.x > kMinimumSide ? size.x : kMinimumSide, size.y > kMinimumSide ? size.y : kMinimumSide);
}
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
    m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GetRendererMeshBounds(*gameObject, bounds))
    {
        // Extents are half sizes, so a mesh with extents (0.5, 2) gives a size of (1, 4).
        m_Size = Vector2f(2.0f * bounds.m_Extent.x, 2.0f * bounds.m_Extent.y);
        m_Center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    else
    {
        m_Size = Vector2f(1.0f, 1.0f);
        m_Center = Vector2f(0.0f, 0.0f);
    }
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The finite test has to come first, because RaiseSides lets an infinite side through. A size
    // of (-3, 2) becomes (0.0001, 2).
    m_Size = IsFinite(m_Size) ? RaiseSides(m_Size) : Vector2f(1.0f, 1.0f);
    if (!IsFinite(m_Center))
        m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::CreateShapes(Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    Matrix4x4f matrix;
    b2Body* body = FindAttachBody(ignore, matrix);
    const float hx = m_Size.x * 0.5f, hy = m_Size.y * 0.5f;
    const Vector2f local[4] = {
        Vector2f(m_Center.x - hx, m_Center.y - hy),
        Vector2f(m_Center.x + hx, m_Center.y - hy),
        Vector2f(m_Center.x + hx, m_Center.y + hy),
        Vector2f(m_Center.x - hx, m_Center.y + hy),
    };
    Vector2f corners[4];
    b2Vec2 vertices[4];
    for (int i = 0; i < 4; ++i)
    {
        // Dropping z projects the rectangle onto the plane, so a tilt about x or y makes it
        // narrower.
        const Vector3f mapped = matrix.MultiplyPoint3(Vector3f(local[i].x, local[i].y, 0.0f));
        corners[i] = Vector2f(mapped.x, mapped.y);
        vertices[i] = ToB2(corners[i]);
    }
    // A side that maps to less than 0.05 units merges corners and leaves only two distinct points.
    // The collider then has no fixture, and the error state stays until the next DestroyShapes.
    if (!ValidatePolygonForBox2D(corners, 4))
    {
        SetErrorState(kColliderShapeCreationFailed);
        return;
    }
    b2PolygonShape shape;
    // Set builds its own hull, so a mirroring scale that reverses the corner order does no harm.
    shape.Set(vertices, 4);
    shape.m_radius = GetSkinRadius();
    const b2Shape* shapes[1] = {&shape};
    CreateFixtures(body, shapes, 1);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (size == m_Size)
        return;
    m_Size = RaiseSides(size);
    RecreateShapes(true, nullptr);
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    RecreateShapes(true, nullptr);
}

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferFlowMapping(transfer, m_Size, "m_Size");
    TransferFlowMapping(transfer, m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)
IMPLEMENT_ENGINE_CLASS(BoxCollider2D)
