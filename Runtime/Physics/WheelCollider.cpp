// WheelCollider: the kit wheel shape, its values pushed on every change, its
// contact and spin read back.
#include "Runtime/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxActor.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/internal/PhysicsMath.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Keeps a kit wheel shape in step with the component's fields. Create builds the shape from all of
// them; afterwards each setter stores its value, converts it for the kit and wakes the actor, so
// that a sleeping body reacts. Motor torque, brake torque and steer angle have no field here: they
// live in the kit shape alone. Transform changes go through TransformChanged, which updates the
// pose and, if the scale changed, the sizes. Contact, slip and axle speed are read straight from
// the shape.
NxTireFunctionDesc ToTireFunction(const WheelFrictionCurve& curve)
{
    NxTireFunctionDesc function;
    function.extremumSlip = curve.extremumSlip;
    function.extremumValue = curve.extremumValue;
    function.asymptoteSlip = curve.asymptoteSlip;
    function.asymptoteValue = curve.asymptoteValue;
    function.stiffnessFactor = curve.stiffness;
    return function;
}

namespace
{
NxSpringDesc ToSpring(const JointSpring& spring) { return NxSpringDesc(spring.spring, spring.damper, spring.targetPosition); }
}

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Radius(1.0f)
    , m_SuspensionDistance(0.1f)
    , m_Mass(1.0f)
{
    // The wheel starts with a spring of 1; Reset sets the same value again after clearing the
    // whole struct, so the two have to be changed together.
    m_SuspensionSpring.spring = 1.0f;
}

WheelCollider::~WheelCollider() { Cleanup(); }

// Its own layout: Component's fields, the wheel's, then the enabled flag.
template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 0x800);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 0x800);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)
IMPLEMENT_ENGINE_CLASS(WheelCollider)

void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_SuspensionSpring = JointSpring();
    m_SuspensionSpring.spring = 1.0f;
    m_ForwardFriction = WheelFrictionCurve();
    m_SidewaysFriction = WheelFrictionCurve();
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_Mass = 1.0f;
}

void WheelCollider::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetRendererMeshBounds(GetGameObject(), bounds))
    {
        SetCenter(bounds.m_Center);
        // The wheel is taken to stand upright in its local space, so half the height of the mesh
        // box is its radius, and a tenth of that the suspension travel. Extents of (0.2, 0.5, 0.5)
        // give 0.5 and 0.05.
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(0.1f * bounds.m_Extent.y);
    }
    else
    {
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(WheelFrictionCurve());
    SetSidewaysFriction(WheelFrictionCurve());
}

void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading fills the fields behind the setters' backs, so an existing shape gets them again
    // here. Without a shape, Create will read them.
    if (m_Shape != nullptr)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Super::AwakeFromLoad(mode);
}

// Only the y scale counts, unlike the sphere's largest axis: a radius of 0.5 under a scale of (3,
// -2, 1) becomes 1. The lower bound keeps the kit's radius positive.
float WheelCollider::GetGlobalRadius() { return std::max(1e-5f, std::fabs(m_Radius * GetTransform().GetLossyScale().y)); }

float WheelCollider::GetGlobalSuspensionDistance()
{
    return std::max(1e-5f, std::fabs(m_SuspensionDistance * GetTransform().GetLossyScale().y));
}

void WheelCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    NxWheelShapeDesc desc;
    desc.radius = GetGlobalRadius();
    desc.suspensionTravel = GetGlobalSuspensionDistance();
    desc.suspension = ToSpring(m_SuspensionSpring);
    desc.longitudalTireForceFunction = ToTireFunction(m_ForwardFriction);
    desc.lateralTireForceFunction = ToTireFunction(m_SidewaysFriction);
    // The kit takes the inverse of the mass: 20 becomes 0.05. Masses under 1e-5, zero included,
    // are cut off at 1e5, which is the inverse of that limit.
    desc.inverseWheelMass = m_Mass < 1e-5f ? 1e5f : 1.0f / m_Mass;
    // Makes the tire functions take their slip input as a velocity in both directions, so the
    // slips of the friction curves are in those units too.
    desc.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
    // Torques and steering start at zero with each new shape; values set on an earlier one aren't
    // carried over and have to be set again.
    desc.motorTorque = 0.0f;
    desc.brakeTorque = 0.0f;
    desc.steerAngle = 0.0f;
    desc.materialIndex = kFrictionlessMaterialIndex;
    m_IsTrigger = false;
    // Tested after the old shape has been cleaned up, so a wheel that has lost its body ends up
    // with no shape, and the setters then only store their values.
    if (FindRigidbody(ignoreRigidbody) == nullptr)
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    CreateShape(desc, false, ignoreRigidbody);
}

// Changing the shape's values is followed by this call, since a sleeping actor would otherwise not
// respond to them until something else woke it.
void WheelCollider::Wake()
{
    if (m_Shape != nullptr)
        m_Shape->getActor().wakeUp(0.4f);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape == nullptr)
        return;
    // The pose is worked out from m_Center, so the field must be stored before this call. It also
    // wakes the actor, which is why there is no separate Wake here.
    TransformChanged(kColliderPositionChanged | kColliderRotationChanged);
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (NxWheelShape* wheel = Wheel())
    {
        // The kit gets the scaled radius, not the argument, so the field must be set before
        // GetGlobalRadius is called.
        wheel->setRadius(GetGlobalRadius());
        Wake();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    if (NxWheelShape* wheel = Wheel())
    {
        // Scaled by the transform's y axis like the radius: a distance of 0.1 under a y scale of 2
        // reaches the kit as 0.2.
        wheel->setSuspensionTravel(GetGlobalSuspensionDistance());
        Wake();
    }
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    if (NxWheelShape* wheel = Wheel())
    {
        wheel->setSuspension(ToSpring(spring));
        Wake();
    }
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    m_ForwardFriction = curve;
    if (NxWheelShape* wheel = Wheel())
    {
        wheel->setLongitudalTireForceFunction(ToTireFunction(curve));
        Wake();
    }
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_SidewaysFriction = curve;
    if (NxWheelShape* wheel = Wheel())
    {
        wheel->setLateralTireForceFunction(ToTireFunction(curve));
        Wake();
    }
}

void WheelCollider::SetMass(float mass)
{
    if (mass != m_Mass)
        m_Mass = std::max(mass, 1e-5f);
    if (NxWheelShape* wheel = Wheel())
    {
        wheel->setInverseWheelMass(1.0f / m_Mass);
        Wake();
    }
}

// Without a shape the torque is dropped, not kept for later, and GetMotorTorque then gives 0. The
// brake torque and the steer angle work the same way.
void WheelCollider::SetMotorTorque(float torque)
{
    if (NxWheelShape* wheel = Wheel())
    {
        wheel->setMotorTorque(torque);
        Wake();
    }
}

void WheelCollider::SetBrakeTorque(float torque)
{
    if (NxWheelShape* wheel = Wheel())
    {
        wheel->setBrakeTorque(torque);
        Wake();
    }
}

void WheelCollider::SetSteerAngle(float degrees)
{
    if (NxWheelShape* wheel = Wheel())
    {
        // Callers use degrees and the kit radians, so 90 is passed on as about 1.571;
        // GetSteerAngle converts back.
        wheel->setSteerAngle(physics::DegreesToRadians(degrees));
        Wake();
    }
}

float WheelCollider::GetMotorTorque() const
{
    NxWheelShape* wheel = Wheel();
    return wheel != nullptr ? wheel->getMotorTorque() : 0.0f;
}

float WheelCollider::GetBrakeTorque() const
{
    NxWheelShape* wheel = Wheel();
    return wheel != nullptr ? wheel->getBrakeTorque() : 0.0f;
}

float WheelCollider::GetSteerAngle() const
{
    NxWheelShape* wheel = Wheel();
    return wheel != nullptr ? physics::RadiansToDegrees(wheel->getSteerAngle()) : 0.0f;
}

bool WheelCollider::IsGrounded() const
{
    NxWheelContactData contact;
    NxWheelShape* wheel = Wheel();
    // The kit returns the shape being touched, or null in the air. The contact data is required by
    // the call but not used here.
    return wheel != nullptr && wheel->getContact(contact) != nullptr;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    NxWheelShape* wheel = Wheel();
    if (wheel == nullptr)
        return false;
    NxWheelContactData contact;
    NxShape* ground = wheel->getContact(contact);
    // In the air, as without a shape, the caller's hit is left untouched, so its contents count
    // only when the result is true.
    if (ground == nullptr)
        return false;
    hit.point = contact.contactPoint;
    hit.normal = contact.contactNormal;
    hit.forwardDir = contact.longitudalDirection;
    hit.sidewaysDir = contact.lateralDirection;
    hit.force = contact.contactForce;
    hit.forwardSlip = contact.longitudalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    // The kit names the ground by its shape; this leads back to the collider it belongs to.
    hit.collider = ColliderOfShape(ground);
    return true;
}

float WheelCollider::GetRpm() const
{
    NxWheelShape* wheel = Wheel();
    // Radians per second over a full turn of 2 pi, times 60 seconds: an axle speed of 6.2831855 is
    // 60 turns a minute.
    return wheel != nullptr ? wheel->getAxleSpeed() / 6.2831855f * 60.0f : 0.0f;
}

void WheelCollider::ScaleChanged()
{
    if (NxWheelShape* wheel = Wheel())
    {
        // Both sizes depend on the y scale, so both are worked out again from the unscaled fields.
        wheel->setRadius(GetGlobalRadius());
        wheel->setSuspensionTravel(GetGlobalSuspensionDistance());
        Wake();
    }
}

bool WheelCollider::ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose)
{
    return ComputeLocalPoseWithCenter(colliderTransform, bodyTransform, m_Center, pose);
}

void WheelCollider::ApplyWorldPose() { ApplyWorldPoseWithCenter(m_Center); }

// Moves the shape whatever the mask says, and looks at the mask only to decide whether the sizes
// must be updated.
void WheelCollider::TransformChanged(int mask)
{
    if (m_Shape == nullptr)
        return;
    // With a body, the shape is posed relative to the body's transform, so a change of the
    // collider's place on it becomes a new local pose. Without one, the world pose is applied
    // directly.
    if (Rigidbody* body = RigidbodyOfShape(m_Shape))
    {
        NxMat34 pose;
        // The kit keeps its old pose when ComputeLocalPose returns false.
        if (ComputeLocalPose(GetTransform(), *static_cast<Transform*>(body->GetGameObject().QueryTransform()), pose))
            m_Shape->setLocalPose(pose);
    }
    else
    {
        ApplyWorldPose();
    }
    if ((mask & kColliderScaleChanged) != 0)
        ScaleChanged();
    // Needed here because a change without the scale flag doesn't pass through ScaleChanged, which
    // does its own waking.
    Wake();
}
