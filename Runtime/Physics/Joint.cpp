// Joint: connection, anchors and axes into the kit's local frames, break
// limits, and the kit joint's creation and release.
#include "Runtime/Physics/Joint.h"

#include <cmath>
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Core/Math/VectorUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/internal/PhysicsMath.h"
#include "Runtime/Scene/Transform.h"

// Keeps the connection, anchors, axis and break limits that joints share, and the kit joint made
// from them. A derived Create calls FinalizeDescriptor, which readies both bodies, sets the actors
// and fills the local frames when needed, and then LoadOrCreate, which reloads a surviving joint
// or makes a new one. Anchor and axis setters store their value and refill the frames of a live
// joint through ModifyLiveJoint. Two free functions convert soft limits and drives to kit form.
NxJointLimitSoftDesc ToKitSoftLimit(const SoftJointLimit& limit, bool angular)
{
    NxJointLimitSoftDesc desc;
    desc.value = angular ? physics::DegreesToRadians(limit.limit) : limit.limit;
    desc.restitution = limit.bounciness;
    desc.spring = limit.spring;
    desc.damping = limit.damper;
    return desc;
}

NxJointDriveDesc ToKitDrive(const JointDrive& drive)
{
    NxJointDriveDesc desc;
    // The mode is cast, not mapped, so its numeric values have to match the kit's drive types.
    desc.driveType = uint32_t(drive.mode);
    desc.spring = drive.positionSpring;
    desc.damping = drive.positionDamper;
    desc.forceLimit = drive.maximumForce;
    return desc;
}

Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Anchor(0.0f, 0.0f, 0.0f)
    , m_ConnectedAnchor(0.0f, 0.0f, 0.0f)
    , m_Axis(1.0f, 0.0f, 0.0f)
    , m_BreakForce(kInfinity)
    , m_BreakTorque(kInfinity)
{
}

Joint::~Joint() { ReleaseJoint(); }

Transform& Joint::GetTransform() const { return *static_cast<Transform*>(GetGameObject().QueryTransform()); }

bool Joint::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

Rigidbody* Joint::GetConnectedRigidbody() const
{
    Rigidbody* body = m_ConnectedBody.Resolve();
    GameObject* gameObject = body != nullptr ? body->GetGameObjectPtr() : nullptr;
    // A connected body on an inactive game object counts as none, so the joint is then tied to the
    // world.
    return gameObject != nullptr && gameObject->IsActive() ? body : nullptr;
}

Transform* Joint::GetConnectedTransform() const
{
    Rigidbody* body = GetConnectedRigidbody();
    return body != nullptr ? static_cast<Transform*>(body->GetGameObject().QueryTransform()) : nullptr;
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsGameObjectActive())
        Create();
    else
        ReleaseJoint();
}

void Joint::Reset()
{
    Super::Reset();
    AABB bounds;
    // The default anchor sits at the top of the mesh bounds: centre height 0.5 and half height 1
    // give y 1.5. X and z stay 0 wherever the centre lies.
    if (GetGameObjectPtr() != nullptr && GetRendererMeshBounds(GetGameObject(), bounds))
        m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    else
        m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = GetGameObjectPtr();
    // Without a Rigidbody on the game object the comparison is with instance ID 0; an empty
    // reference has already been ruled out by IsNull.
    if (gameObject != nullptr && !m_ConnectedBody.IsNull() &&
        m_ConnectedBody.GetInstanceID() == (gameObject->QueryComponentImplementation(kClassRigidbody) != nullptr
                                                ? gameObject->QueryComponentImplementation(kClassRigidbody)->GetInstanceID()
                                                : 0))
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Deactivate(int) { ReleaseJoint(); }

void Joint::ReleaseJoint()
{
    // The joint goes back to the scene it belongs to. Clearing the pointer lets Deactivate and the
    // destructor both call this without a second release.
    if (m_Joint != nullptr)
        m_Joint->getScene().releaseJoint(*m_Joint);
    m_Joint = nullptr;
}

// ---- Setters ----

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    ApplyAnchorsAndAxes(kJointAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplyAnchorsAndAxes(kJointAnchors);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    ApplyAnchorsAndAxes(kJointAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    ApplyAnchorsAndAxes(kJointAnchorsAndAxes);
}

void Joint::SetEnableCollision(bool enable)
{
    // The result is not needed: without a live joint the stored flag reaches the kit when
    // FinalizeDescriptor next runs.
    ModifyLiveJoint([&](NxJointDesc& desc) {
        if (enable)
            desc.jointFlags |= NX_JF_COLLISION_ENABLED;
        else
            desc.jointFlags &= ~uint32_t(NX_JF_COLLISION_ENABLED);
    });
    m_EnableCollision = enable;
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    m_ConnectedBody = body;
    if (IsGameObjectActive())
        Create();
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes both limits in one call, so the unchanged torque limit is passed along.
    if (m_Joint != nullptr)
        m_Joint->setBreakable(physics::KitBreakLimit(m_BreakForce), physics::KitBreakLimit(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->setBreakable(physics::KitBreakLimit(m_BreakForce), physics::KitBreakLimit(m_BreakTorque));
}

void Joint::ApplyAnchorsAndAxes(int mask)
{
    if (!IsGameObjectActive() || m_Joint == nullptr)
        return;
    ModifyLiveJoint([&](NxJointDesc& desc) { FillLocalAnchorsAndAxes(desc, mask); });
}

// ---- Frames ----

void Joint::CalculateGlobalAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // An axis shorter than about 0.003 (squared length under 1e-5) gives no usable direction, so x
    // stands in for it. m_Axis itself is not changed.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    // Axis (1, 0, 0) and anchor (0, 1, 0) give (0, 0, 1). An anchor at the origin or along the
    // axis gives a zero vector, which leaves the choice of normal to OrthoNormalize.
    normal = Cross(axis, m_Anchor);
    OrthoNormalize(&axis, &normal);
    Transform& transform = GetTransform();
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

// Returns a world point, while m_ConnectedAnchor is local to the connected body, or in world space
// without one. Automatic mode overwrites the member: with the own anchor at world (5, 1, 0) and an
// unrotated, unscaled body at (2, 0, 0), it stores (3, 1, 0) and returns (5, 1, 0).
Vector3f Joint::CalculateConnectedAnchor()
{
    Transform* connected = GetConnectedTransform();
    if (m_AutoConfigureConnectedAnchor)
    {
        const Vector3f anchor = GetTransform().TransformPoint(m_Anchor);
        if (connected == nullptr)
        {
            m_ConnectedAnchor = anchor;
            return anchor;
        }
        m_ConnectedAnchor = connected->InverseTransformPoint(anchor);
        return connected->TransformPoint(m_ConnectedAnchor);
    }
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::FillLocalAnchorsAndAxes(NxJointDesc& desc, int mask)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalAnchorAndAxes(anchor, axis, normal);
    const Vector3f connectedAnchor = CalculateConnectedAnchor();
    const NxMat34 own = physics::WorldPose(GetTransform());
    Transform* connectedTransform = GetConnectedTransform();
    const bool hasConnected = connectedTransform != nullptr;
    const NxMat34 connected = hasConnected ? physics::WorldPose(*connectedTransform) : NxMat34();
    if ((mask & kJointAnchors) != 0)
    {
        // Only position and rotation are undone, so the scale applied by TransformPoint stays in:
        // anchor (0, 1, 0) under a uniform scale of 2 becomes (0, 2, 0) for the actor.
        desc.localAnchor[0] = own.RotateInverse(anchor - own.t);
        // Without a connected body side 1 is the world, whose frame needs no conversion.
        desc.localAnchor[1] = hasConnected ? connected.RotateInverse(connectedAnchor - connected.t) : connectedAnchor;
    }
    if ((mask & kJointAxes) != 0)
    {
        desc.localAxis[0] = own.RotateInverse(axis);
        desc.localNormal[0] = own.RotateInverse(normal);
        desc.localAxis[1] = hasConnected ? connected.RotateInverse(axis) : axis;
        desc.localNormal[1] = hasConnected ? connected.RotateInverse(normal) : normal;
    }
}

bool Joint::FinalizeDescriptor(NxJointDesc& desc, int ownSide, bool* filledFrames)
{
    if (filledFrames != nullptr)
        *filledFrames = false;
    desc.maxForce = physics::KitBreakLimit(m_BreakForce);
    desc.maxTorque = physics::KitBreakLimit(m_BreakTorque);
    desc.userData = this;
    if (m_EnableCollision)
        desc.jointFlags |= NX_JF_COLLISION_ENABLED;
    else
        desc.jointFlags &= ~uint32_t(NX_JF_COLLISION_ENABLED);

    // A joint needs a body of its own: without one (or its actor) there is no kit joint.
    Rigidbody* own = static_cast<Rigidbody*>(GetGameObject().QueryComponentImplementation(kClassRigidbody));
    // The actor must exist and stand at the transform's pose before it is joined, because the
    // local frames are worked out from the transforms.
    if (own != nullptr)
    {
        own->Create(true);
        own->SyncPoseFromTransform();
    }
    if (own == nullptr || own->GetActor() == nullptr)
    {
        ReleaseJoint();
        return false;
    }
    NxActor* ownActor = own->GetActor();
    NxActor* otherActor = nullptr;
    if (Rigidbody* connected = GetConnectedRigidbody())
    {
        connected->Create(true);
        connected->SyncPoseFromTransform();
        otherActor = connected->GetActor();
    }
    const int otherSide = 1 - ownSide;
    // A descriptor saved from the live joint still names its old actors. If either differs, the
    // joint cannot be kept, and releasing it makes LoadOrCreate build a new one. This has to run
    // before the actors are overwritten below.
    if (desc.actor[otherSide] != otherActor || desc.actor[ownSide] != ownActor)
        ReleaseJoint();
    desc.actor[ownSide] = ownActor;
    desc.actor[otherSide] = otherActor;
    // Frames are kept while the joint lives, so calling Create again after the bodies moved does
    // not take the new pose as the rest pose. A release just above leaves m_Joint null and so
    // forces a fill.
    if (!m_LocalFramesFilled || m_Joint == nullptr)
    {
        FillLocalAnchorsAndAxes(desc, kJointAnchorsAndAxes);
        m_LocalFramesFilled = true;
        if (filledFrames != nullptr)
            *filledFrames = true;
    }
    return true;
}

void Joint::LoadOrCreate(const NxJointDesc& desc, const std::function<bool(const NxJointDesc&)>& reload)
{
    if (m_Joint != nullptr)
    {
        reload(desc);
        return;
    }
    // Without a scene m_Joint stays null, and a later Create tries again.
    NxScene* scene = GetDynamicsScene();
    if (scene != nullptr)
        m_Joint = scene->createJoint(desc);
}

IMPLEMENT_ENGINE_CLASS(Joint)
