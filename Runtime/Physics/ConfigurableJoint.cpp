// ConfigurableJoint: the component's settings mapped onto a kit
// six-degree-of-freedom joint, with swapped bodies and world-space frames.
#include "Runtime/Physics/ConfigurableJoint.h"

#include <algorithm>
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Core/Math/VectorUtility.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/internal/PhysicsMath.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

// Keeps the joint's settings and carries them over to a kit six-degree-of-freedom joint. Creation
// fills a descriptor from the settings, has the base class complete it, then reloads the existing
// joint or makes a new one. Later changes take one of three routes: drive settings are rewritten
// into the live joint's descriptor, targets go straight to the kit joint, and changes to how the
// frames are built release the joint and make it again. Setters store the value before touching
// the kit, so the component's fields remain the source for the next creation.
ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_TargetPosition(0.0f, 0.0f, 0.0f)
    , m_TargetRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_TargetVelocity(0.0f, 0.0f, 0.0f)
    , m_TargetAngularVelocity(0.0f, 0.0f, 0.0f)
    , m_SecondaryAxis(0.0f, 1.0f, 0.0f)
{
}

template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, true);
    Settings& s = m_Settings;
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(s.xMotion, "m_XMotion");
    transfer.Transfer(s.yMotion, "m_YMotion");
    transfer.Transfer(s.zMotion, "m_ZMotion");
    transfer.Transfer(s.angularXMotion, "m_AngularXMotion");
    transfer.Transfer(s.angularYMotion, "m_AngularYMotion");
    transfer.Transfer(s.angularZMotion, "m_AngularZMotion");
    transfer.Transfer(s.linearLimit, "m_LinearLimit");
    transfer.Transfer(s.lowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(s.highAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(s.angularYLimit, "m_AngularYLimit");
    transfer.Transfer(s.angularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(s.xDrive, "m_XDrive");
    transfer.Transfer(s.yDrive, "m_YDrive");
    transfer.Transfer(s.zDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(s.rotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(s.angularXDrive, "m_AngularXDrive");
    transfer.Transfer(s.angularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(s.slerpDrive, "m_SlerpDrive");
    transfer.Transfer(s.projectionMode, "m_ProjectionMode");
    transfer.Transfer(s.projectionDistance, "m_ProjectionDistance");
    transfer.Transfer(s.projectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // Two bools come just before, so the position is aligned again before the base class transfers
    // its tail.
    transfer.Align();
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)
IMPLEMENT_ENGINE_CLASS(ConfigurableJoint)

void ConfigurableJoint::Reset()
{
    Super::Reset();
    // Takes the defaults from the struct's initialisers, such as free motions and a projection
    // angle of 5 degrees. The values reset below repeat the constructor's, so the two lists must
    // change together.
    m_Settings = Settings();
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_TargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

// Writes motions, limits, drives, projection and targets but no anchors or axes. That lets it run
// over a descriptor saved from a live joint without moving its frames.
void ConfigurableJoint::FillDescriptor(NxD6JointDesc& desc) const
{
    const Settings& s = m_Settings;
    // The numbers are cast unchanged, so 0 locked, 1 limited and 2 free must agree with the kit's
    // enum.
    desc.xMotion = NxD6JointMotion(s.xMotion);
    desc.yMotion = NxD6JointMotion(s.yMotion);
    desc.zMotion = NxD6JointMotion(s.zMotion);
    // Rotation about X is the kit's twist; Y and Z are its first and second swing. The limits and
    // drives below follow the same mapping.
    desc.twistMotion = NxD6JointMotion(s.angularXMotion);
    desc.swing1Motion = NxD6JointMotion(s.angularYMotion);
    desc.swing2Motion = NxD6JointMotion(s.angularZMotion);
    desc.linearLimit = ToKitSoftLimit(s.linearLimit, false);
    desc.swing1Limit = ToKitSoftLimit(s.angularYLimit, true);
    desc.swing2Limit = ToKitSoftLimit(s.angularZLimit, true);
    desc.twistLimit.low = ToKitSoftLimit(s.lowAngularXLimit, true);
    desc.twistLimit.high = ToKitSoftLimit(s.highAngularXLimit, true);
    // Keeps the twist range in order: a low of 30 and a high of -20 become -20 and 30. The entries
    // are swapped whole, so their other values travel with the limit.
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
    desc.xDrive = ToKitDrive(s.xDrive);
    desc.yDrive = ToKitDrive(s.yDrive);
    desc.zDrive = ToKitDrive(s.zDrive);
    desc.twistDrive = ToKitDrive(s.angularXDrive);
    desc.swingDrive = ToKitDrive(s.angularYZDrive);
    desc.slerpDrive = ToKitDrive(s.slerpDrive);
    desc.projectionMode = NxJointProjectionMode(s.projectionMode);
    desc.projectionDistance = s.projectionDistance;
    // The setting is in degrees and the kit takes radians: 5 becomes about 0.087.
    desc.projectionAngle = physics::DegreesToRadians(s.projectionAngle);
    // Assigned and not combined, so flags from a saved descriptor are replaced.
    desc.flags = s.rotationDriveMode != 0 ? NX_D6JOINT_SLERP_DRIVE : 0u;
    desc.drivePosition = m_TargetPosition;
    desc.driveOrientation = m_TargetRotation;
    desc.driveLinearVelocity = m_TargetVelocity;
    desc.driveAngularVelocity = m_TargetAngularVelocity;
}

void ConfigurableJoint::CalculateGlobalAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // The test is on the squared length, so an axis shorter than about 0.0032 falls back to X:
    // 0.003 squares to 0.000009 and is replaced, 0.004 squares to 0.000016 and is kept.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    normal = m_SecondaryAxis;
    // The primary axis keeps its direction and the secondary one gives way: (1, 0, 0) with (1, 1,
    // 0) yields the normal (0, 1, 0).
    OrthoNormalize(&axis, &normal);
    Transform& transform = GetTransform();
    // The anchor is in local space even when the axes are configured in world space; that option
    // exempts only the two directions.
    anchor = transform.TransformPoint(m_Anchor);
    if (!m_ConfiguredInWorldSpace)
    {
        axis = transform.TransformDirection(axis);
        normal = transform.TransformDirection(normal);
    }
}

void ConfigurableJoint::Create()
{
    NxD6JointDesc desc;
    NxD6Joint* live = m_Joint != nullptr ? m_Joint->isD6Joint() : nullptr;
    // Starting from the simulating joint's own descriptor preserves what the settings do not
    // cover, its frames among them. The settings must be filled in afterwards, or the saved values
    // would overwrite them.
    if (live != nullptr && live->getState() == NX_JS_SIMULATING)
        live->saveToDesc(desc);
    FillDescriptor(desc);
    bool filledFrames = false;
    // On failure nothing has been changed yet, so an existing joint stays as it was.
    if (!FinalizeDescriptor(desc, m_SwapBodies ? 1 : 0, &filledFrames))
        return;
    // Freshly filled frames describe the own body first; with swapped bodies
    // each frame goes to its actor. Frames saved from a live joint are kept.
    if (m_SwapBodies && filledFrames)
    {
        std::swap(desc.localNormal[0], desc.localNormal[1]);
        std::swap(desc.localAxis[0], desc.localAxis[1]);
        std::swap(desc.localAnchor[0], desc.localAnchor[1]);
    }
    if (m_Joint != nullptr)
    {
        // An existing joint is updated in place. If it is broken even after the reload, it is
        // released and a new one is made below.
        m_Joint->isD6Joint()->loadFromDesc(desc);
        if (m_Joint->getState() != NX_JS_BROKEN)
            return;
        ReleaseJoint();
    }
    if (NxScene* scene = GetDynamicsScene())
        m_Joint = scene->createJoint(desc);
}

void ConfigurableJoint::Recreate()
{
    // Released first so that creation does not start from the old joint's saved frames, which
    // would survive a change of space or body order.
    ReleaseJoint();
    Create();
}

void ConfigurableJoint::ApplyDriveSettings()
{
    // Without a usable joint the settings are just stored; they reach the kit when the joint is
    // next created.
    if (m_Joint == nullptr || m_Joint->getState() == NX_JS_BROKEN)
        return;
    ModifyD6Joint(m_Joint, [&](NxD6JointDesc& desc) { FillDescriptor(desc); });
}

// Wraps a change written against the general descriptor so that it can be applied to this joint's
// specific one.
bool ConfigurableJoint::ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change)
{
    return ModifyD6Joint(m_Joint, [&](NxD6JointDesc& d) { change(d); });
}

void ConfigurableJoint::SetSettings(const Settings& settings)
{
    m_Settings = settings;
    ApplyDriveSettings();
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    // Asks for the axes alone to be applied; the drive settings are not rewritten.
    ApplyAnchorsAndAxes(kJointAxes);
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool value)
{
    m_ConfiguredInWorldSpace = value;
    // The option decides how the axes are turned into world directions, so the frames have to be
    // worked out anew.
    Recreate();
}

void ConfigurableJoint::SetSwapBodies(bool value)
{
    m_SwapBodies = value;
    Recreate();
}

void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    // The stored copy matters as well as the kit call: a later settings change fills the
    // descriptor from it, and a stale value would undo this target. The other three target setters
    // work the same way.
    m_TargetPosition = position;
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDrivePosition(position);
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    m_TargetRotation = rotation;
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDriveOrientation(rotation);
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    m_TargetVelocity = velocity;
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDriveLinearVelocity(velocity);
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDriveAngularVelocity(velocity);
}
