// CircleCollider2D: the centre mapped into the body's frame, the radius scaled
// by the larger of the transform's x and y scale.
#include "Runtime/Physics2D/CircleCollider2D.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/internal/Box2DGlue.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Turns a radius and a centre into one Box2D circle on the body that the base class finds. The
// centre goes through the matrix from FindAttachBody, while the radius is scaled apart from it,
// since a circle cannot take a different scale on each axis. Changes to the centre go through
// RecreateShapes, and changes to the radius do so only while fixtures exist.
const float kMinimumRadius = 0.0001f;
const float kMaximumRadius = 1000000.0f;
}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GetRendererMeshBounds(*gameObject, bounds))
    {
        // The larger half extent makes the circle span the mesh's wider side: extents (0.5, 2)
        // give a radius of 2.
        m_Radius = ClampRange(std::max(bounds.m_Extent.x, bounds.m_Extent.y), kMinimumRadius, kMaximumRadius);
        m_Center = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    else
    {
        m_Radius = 0.5f;
        m_Center = Vector2f(0.0f, 0.0f);
    }
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampRange(m_Radius, kMinimumRadius, kMaximumRadius);
    if (!std::isfinite(m_Center.x) || !std::isfinite(m_Center.y))
        m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::CreateShapes(Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    Matrix4x4f matrix;
    b2Body* body = FindAttachBody(ignore, matrix);
    const Vector3f position = matrix.MultiplyPoint3(Vector3f(m_Center.x, m_Center.y, 0.0f));
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    // The absolute values keep a mirrored scale from giving a negative radius: 0.5 at scale (-3,
    // 2) becomes 1.5. The range is applied again because scaling can leave it; a zero scale ends
    // at 0.0001.
    const float radius = ClampRange(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)), kMinimumRadius, kMaximumRadius);
    b2CircleShape shape;
    // The position is in the body's frame, not in world space, unless the circle hangs on the
    // ground body.
    shape.m_p.Set(position.x, position.y);
    shape.m_radius = radius;
    const b2Shape* shapes[1] = {&shape};
    CreateFixtures(body, shapes, 1);
}

void CircleCollider2D::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = ClampRange(radius, kMinimumRadius, kMaximumRadius);
    // Without fixtures there is nothing to replace; the stored radius is read when CreateShapes
    // next runs.
    if (!GetFixtures().empty())
        RecreateShapes(true, nullptr);
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    RecreateShapes(true, nullptr);
}

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    TransferFlowMapping(transfer, m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)
IMPLEMENT_ENGINE_CLASS(CircleCollider2D)
