// CapsuleCollider: kit radius and height from the lossy scale, the kit's Y
// capsule turned onto the chosen axis; a static capsule moves its actor.
#include "Runtime/Physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxActor.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/internal/PhysicsMath.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Maps a capsule given by radius, total height, axis and centre onto the kit's capsule, which lies
// along Y and measures height between its end-sphere centres. Sizes pass through GetGlobalRadius
// and GetGlobalHeight, while axis and centre pass through GetWorldPose, which uses this turn.
// Create, the setters, ScaleChanged, GetBounds and the pose methods all draw on those three
// results, so a change to one of them must suit every user. Setters store their value first, so it
// also serves a shape created later.
Quaternionf CapsuleDirectionTurn(int direction)
{
    // The sine and cosine of 45 degrees, half of the 90 degree turn; the quaternion components run
    // x, y, z, w.
    const float half = 0.70710677f;
    switch (direction)
    {
    case 0:
        return Quaternionf(0.0f, 0.0f, half, half); // 90 degrees about Z
    case 2:
        return Quaternionf(half, 0.0f, 0.0f, half); // 90 degrees about X
    default:
        // Direction 1 and any value outside 0 to 2 land here. The half turn maps Y to -Y, which a
        // capsule's symmetry makes the same as Y.
        return Quaternionf(1.0f, 0.0f, 0.0f, 0.0f); // 180 degrees about X
    }
}

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Radius(0.5f)
    , m_Height(1.0f)
    , m_Direction(1)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

CapsuleCollider::~CapsuleCollider() { Cleanup(); }

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)
IMPLEMENT_ENGINE_CLASS(CapsuleCollider)

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetRendererMeshBounds(GetGameObject(), bounds))
    {
        // The wider horizontal half extent becomes the radius and the full Y extent the height:
        // extents (0.3, 1, 0.5) give radius 0.5 and height 2.
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0f);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    }
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        // The direction has no dimension in the kit shape, so a loaded one takes effect through a
        // pose update.
        TransformChanged(kColliderInternalChange);
    }
    Super::AwakeFromLoad(mode);
}

float CapsuleCollider::GetGlobalRadius()
{
    const Vector3f s = GetTransform().GetLossyScale();
    // The larger of the X and Z scales wins, since a capsule has one radius. The floor keeps it
    // positive when the scale or radius is zero.
    return std::max(1e-5f, m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)));
}

// Takes both end spheres off the scaled total height: height 2 and radius 0.5 at unit scale leave
// 1. The default height 1 with radius 0.5 leaves 0, which the floor raises to 1e-5, in effect a
// sphere.
float CapsuleCollider::GetGlobalHeight()
{
    const Vector3f s = GetTransform().GetLossyScale();
    const float tall = std::max(1e-5f, std::fabs(m_Height * s.y));
    return std::max(1e-5f, tall - 2.0f * m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)));
}

NxMat34 CapsuleCollider::GetWorldPose()
{
    Transform& transform = GetTransform();
    // The turn stands on the right so that it acts in local space before the transform's rotation;
    // swapped, it would turn about world axes.
    return NxMat34::FromQuat(transform.GetRotation() * CapsuleDirectionTurn(m_Direction), transform.TransformPoint(m_Center));
}

void CapsuleCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxCapsuleShapeDesc desc;
    desc.radius = GetGlobalRadius();
    desc.height = GetGlobalHeight();
    desc.flags = 0;
    CreateShape(desc, true, ignoreRigidbody);
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->isCapsule()->setRadius(GetGlobalRadius());
    // The kit height depends on the radius too, so it has to be pushed again or the total height
    // would change with the radius.
    m_Shape->isCapsule()->setHeight(GetGlobalHeight());
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    m_Shape->isCapsule()->setHeight(GetGlobalHeight());
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetDirection(int direction)
{
    m_Direction = direction;
    // Radius and height do not depend on the axis, so a new pose is enough and no dimension is
    // pushed.
    TransformChanged(kColliderInternalChange);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderInternalChange | kColliderPositionChanged | kColliderRotationChanged);
}

void CapsuleCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->isCapsule()->setRadius(GetGlobalRadius());
    m_Shape->isCapsule()->setHeight(GetGlobalHeight());
    UpdateCCDSkeleton();
}

// Boxes the two end-sphere centres and widens the result by the radius, which holds for any
// rotation. An upright capsule of kit height 1 and radius 0.5 gets half extents (0.5, 1, 0.5).
AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const NxMat34 pose = GetWorldPose();
    const float r = GetGlobalRadius();
    const float h = GetGlobalHeight();
    const Vector3f p1 = pose.TransformPoint(Vector3f(0.0f, h * 0.5f, 0.0f));
    const Vector3f p2 = pose.TransformPoint(Vector3f(0.0f, -h * 0.5f, 0.0f));
    const Vector3f minimum(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z));
    const Vector3f maximum(std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z));
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f + Vector3f(r, r, r));
}

// The collider's transform argument is unused because GetWorldPose reads this component's own
// transform.
bool CapsuleCollider::ComputeLocalPose(Transform&, Transform& bodyTransform, NxMat34& pose)
{
    return ComputeRelativePose(bodyTransform, GetWorldPose(), pose);
}

void CapsuleCollider::ApplyWorldPose()
{
    if (m_Shape == nullptr)
        return;
    const NxMat34 pose = GetWorldPose();
    // A pose that fails the check is dropped, leaving the actor where it was.
    if (!CheckPose(pose))
        return;
    NxActor& actor = m_Shape->getActor();
    actor.setGlobalPosition(pose.t);
    actor.setGlobalOrientationQuat(pose.GetQuat());
}

NxCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    const float a = scale * GetGlobalRadius();
    const float b = scale * GetGlobalHeight();
    // Vertex 0 is the bottom pole, 1 to 4 the lower ring, 5 to 8 the upper ring and 9 the top
    // pole. The triangles rely on that order: four around each pole and eight for the side, 16 in
    // all, so the round ends become four-sided pyramids.
    const Vector3f vertices[10] = {Vector3f(0, -a - b, 0), Vector3f(-a, -b, 0),  Vector3f(0, -b, -a), Vector3f(a, -b, 0),
                                   Vector3f(0, -b, a),     Vector3f(-a, b, 0),   Vector3f(0, b, -a),  Vector3f(a, b, 0),
                                   Vector3f(0, b, a),      Vector3f(0, a + b, 0)};
    const uint32_t triangles[48] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                                    3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
    return MakeCCDSkeleton(vertices, 10, triangles, 16);
}
