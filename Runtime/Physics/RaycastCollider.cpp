// RaycastCollider: a swept capsule of near-zero radius along the ray.
#include "Runtime/Physics/RaycastCollider.h"

#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxActor.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Half a turn about X: the kit capsule's Y along the transform's negative Y.
const Quaternionf kDownTurn(1.0f, 0.0f, 0.0f, 0.0f);
}

RaycastCollider::RaycastCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Length(1.0f)
{
}

RaycastCollider::~RaycastCollider() { Cleanup(); }

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", 0x800);
    transfer.Transfer(m_Length, "m_Length", 0x800);
}

IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)
IMPLEMENT_ENGINE_CLASS(RaycastCollider)

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Length = 1.0f;
}

void RaycastCollider::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    // Without a game object or mesh bounds, the ray falls back to length 1 at the origin.
    if (GetGameObjectPtr() != nullptr && GetRendererMeshBounds(GetGameObject(), bounds))
    {
        // The length goes first: the ray's start depends on it, and SetCenter is the call that
        // applies the pose again.
        SetLength(bounds.m_Extent.y);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetLength(1.0f);
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    }
}

void RaycastCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading writes the fields directly, so a shape that already exists is brought in line
    // through the setters, length before center.
    if (m_Shape != nullptr)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

float RaycastCollider::GetGlobalLength() { return std::max(1e-5f, std::fabs(m_Length * GetTransform().GetLossyScale().y)); }

NxMat34 RaycastCollider::GetWorldPose()
{
    Transform& transform = GetTransform();
    // The start lies half a length below the center: center Y 1 and length 2 give local Y 0. The
    // length stays unscaled here because TransformPoint applies the scale.
    const Vector3f start(m_Center.x, m_Center.y - m_Length * 0.5f, m_Center.z);
    return NxMat34::FromQuat(transform.GetRotation() * kDownTurn, transform.TransformPoint(start));
}

void RaycastCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxCapsuleShapeDesc desc;
    // The radius follows the trigger flag only here.
    desc.radius = m_IsTrigger ? 0.05f : 1e-5f;
    desc.height = GetGlobalLength();
    desc.flags = NX_SWEPT_SHAPE;
    CreateShape(desc, true, ignoreRigidbody);
}

void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    if (m_Shape != nullptr)
        m_Shape->isCapsule()->setHeight(GetGlobalLength());
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The mask leaves out the scale, so the pose is worked out again but the height is kept.
    if (m_Shape != nullptr)
        TransformChanged(kColliderPositionChanged | kColliderRotationChanged);
}

void RaycastCollider::ScaleChanged()
{
    if (m_Shape != nullptr)
        m_Shape->isCapsule()->setHeight(GetGlobalLength());
}

bool RaycastCollider::ComputeLocalPose(Transform&, Transform& bodyTransform, NxMat34& pose)
{
    // The world pose comes from this collider's own transform, which is why the first argument is
    // unused.
    return ComputeRelativePose(bodyTransform, GetWorldPose(), pose);
}

void RaycastCollider::TransformChanged(int mask)
{
    if (m_Shape == nullptr)
        return;
    // On a body, the shape is moved within the body's actor, and keeps its old place if no local
    // pose can be computed. Without a body, the actor itself is moved.
    if (Rigidbody* body = RigidbodyOfShape(m_Shape))
    {
        NxMat34 pose;
        if (ComputeLocalPose(GetTransform(), *static_cast<Transform*>(body->GetGameObject().QueryTransform()), pose))
            m_Shape->setLocalPose(pose);
    }
    else
    {
        ApplyWorldPose();
    }
    if ((mask & kColliderScaleChanged) != 0)
        ScaleChanged();
}

void RaycastCollider::ApplyWorldPose()
{
    if (m_Shape == nullptr)
        return;
    const NxMat34 pose = GetWorldPose();
    // A pose that fails the check leaves the actor where it was.
    if (!CheckPose(pose))
        return;
    NxActor& actor = m_Shape->getActor();
    actor.setGlobalPosition(pose.t);
    actor.setGlobalOrientationQuat(pose.GetQuat());
}
