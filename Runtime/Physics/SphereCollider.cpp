// SphereCollider: kit radius from the largest scale axis, pose through the centre.
#include "Runtime/Physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxShape.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Keeps a kit sphere in step with the radius, the centre and the transform's scale. The fields
// hold local values; GetGlobalRadius turns the radius into the world size used by Create, the
// setters, the bounds and the CCD skeleton. Setters store first and then update the shape if there
// is one, so they also work before Create.
SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Radius(0.5f)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

SphereCollider::~SphereCollider() { Cleanup(); }

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
IMPLEMENT_ENGINE_CLASS(SphereCollider)

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetRendererMeshBounds(GetGameObject(), bounds))
    {
        // The largest half extent is taken, so a mesh box with extents (1, 2, 0.5) gives a radius
        // of 2. The setters are used so that a live shape follows.
        SetRadius(std::max(bounds.m_Extent.x, std::max(bounds.m_Extent.y, bounds.m_Extent.z)));
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    }
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes the fields directly, so passing them through the setters brings an
        // existing shape up to date. Without a shape there is nothing to push, as Create reads the
        // fields itself.
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

float SphereCollider::GetGlobalRadius()
{
    const Vector3f s = GetTransform().GetLossyScale();
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    // A radius of 0.5 under a scale of (1, -3, 2) gives 1.5. The lower bound keeps the kit's
    // radius above zero when the radius or the scale is zero.
    return std::max(1e-5f, std::fabs(m_Radius * largest));
}

void SphereCollider::Create(const Rigidbody* ignoreRigidbody)
{
    // The old shape has to go first, as creating again would otherwise leave two for one collider.
    if (m_Shape != nullptr)
        Cleanup();
    NxSphereShapeDesc desc;
    desc.radius = GetGlobalRadius();
    CreateShape(desc, true, ignoreRigidbody);
}

void SphereCollider::SetRadius(float radius)
{
    // Stored before the shape is updated, because GetGlobalRadius reads the field.
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->isSphere()->setRadius(GetGlobalRadius());
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The centre is part of the pose, so moving it is handled as a change of position and
    // rotation. The scale flag is left out because the radius stays the same.
    if (m_Shape != nullptr)
        TransformChanged(kColliderInternalChange | kColliderPositionChanged | kColliderRotationChanged);
}

void SphereCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->isSphere()->setRadius(GetGlobalRadius());
    UpdateCCDSkeleton();
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const float r = GetGlobalRadius();
    return AABB(GetTransform().TransformPoint(m_Center), Vector3f(r, r, r));
}

bool SphereCollider::ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose)
{
    return ComputeLocalPoseWithCenter(colliderTransform, bodyTransform, m_Center, pose);
}

void SphereCollider::ApplyWorldPose() { ApplyWorldPoseWithCenter(m_Center); }

NxCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    // An octahedron with its six corners on the axes, at the scaled world radius. The first four
    // triangles fan around the bottom corner 0 and the last four around the top corner 5, all
    // wound to face outwards.
    const float a = scale * GetGlobalRadius();
    const Vector3f vertices[6] = {Vector3f(0, -a, 0), Vector3f(-a, 0, 0), Vector3f(0, 0, -a),
                                  Vector3f(a, 0, 0),  Vector3f(0, 0, a),  Vector3f(0, a, 0)};
    const uint32_t triangles[24] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    return MakeCCDSkeleton(vertices, 6, triangles, 8);
}
