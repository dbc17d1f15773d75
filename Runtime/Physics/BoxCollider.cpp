// BoxCollider: kit half extents from the lossy scale, pose through the centre.
#include "Runtime/Physics/BoxCollider.h"

#include <cmath>
#include "Platform/PhysicsKit/NxShape.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Keeps a kit box shape in step with the component's size, centre and transform scale. Create
// builds the shape from GetGlobalExtents, and SetSize and ScaleChanged later push the same half
// extents into the existing one. The centre is no part of those dimensions; it reaches the kit
// through the pose methods. The setters store their value before testing m_Shape, so a size or
// centre set without a shape is still used when one is created.
BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Size(1.0f, 1.0f, 1.0f)
{
}

BoxCollider::~BoxCollider() { Cleanup(); }

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
IMPLEMENT_ENGINE_CLASS(BoxCollider)

void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void BoxCollider::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetRendererMeshBounds(GetGameObject(), bounds))
    {
        // Bounds hold half sizes while m_Size holds full edges, so an extent of 0.5 becomes a size
        // of 1, which GetGlobalExtents halves again for the kit.
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    }
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A shape that already exists still has its old dimensions, so the loaded fields go through
    // their own setters to reach it.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

// The absolute value keeps extents non-negative under a mirrored scale: scale -2 and size 3 give
// |-2 * 3 * 0.5| = 3.
Vector3f BoxCollider::GetGlobalExtents()
{
    const Vector3f scale = GetTransform().GetLossyScale();
    return Vector3f(std::fabs(scale.x * m_Size.x * 0.5f), std::fabs(scale.y * m_Size.y * 0.5f),
                    std::fabs(scale.z * m_Size.z * 0.5f));
}

void BoxCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxBoxShapeDesc desc;
    desc.dimensions = GetGlobalExtents();
    CreateShape(desc, true, ignoreRigidbody);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    m_Shape->isBox()->setDimensions(GetGlobalExtents());
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // Moving the centre shifts the shape against its transform, so this is reported as both a
    // position and a rotation change although the transform stayed put.
    if (m_Shape != nullptr)
        TransformChanged(kColliderInternalChange | kColliderPositionChanged | kColliderRotationChanged);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    m_Shape->isBox()->setDimensions(GetGlobalExtents());
    UpdateCCDSkeleton();
}

bool BoxCollider::ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose)
{
    return ComputeLocalPoseWithCenter(colliderTransform, bodyTransform, m_Center, pose);
}

void BoxCollider::ApplyWorldPose() { ApplyWorldPoseWithCenter(m_Center); }

NxCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    const Vector3f e = GetGlobalExtents();
    const float u = scale * e.x, v = scale * e.y, w = scale * e.z;
    // The index encodes the corner: bit 2 set means -u, bit 1 set means +v and bit 0 set means +w,
    // so vertex 5 (binary 101) is (-u, -v, w). The triangle list depends on this order, two
    // triangles for each face.
    const Vector3f vertices[8] = {Vector3f(u, -v, -w),  Vector3f(u, -v, w),  Vector3f(u, v, -w),  Vector3f(u, v, w),
                                  Vector3f(-u, -v, -w), Vector3f(-u, -v, w), Vector3f(-u, v, -w), Vector3f(-u, v, w)};
    const uint32_t triangles[36] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                    4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    return MakeCCDSkeleton(vertices, 8, triangles, 12);
}
