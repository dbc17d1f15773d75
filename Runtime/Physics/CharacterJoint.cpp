// CharacterJoint: twist and swing limits and the slerp drive on a kit
// six-degree-of-freedom joint.
#include "Runtime/Physics/CharacterJoint.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/VectorUtility.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Create and ModifyLiveJoint both call this before the descriptor goes to the kit. A limited
// motion is what makes the kit heed the swing and twist limits written beside it.
void LimitAngularMotions(NxD6JointDesc& desc)
{
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
}
}

CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_TargetRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_TargetAngularVelocity(0.0f, 0.0f, 0.0f)
    , m_JointSpaceRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_SwingAxis(0.0f, 1.0f, 0.0f)
{
    // Reset writes these same numbers, so a changed default has to be changed in both places. The
    // second swing limit is not set here and keeps what SoftJointLimit starts with.
    m_RotationDrive.positionSpring = 50.0f;
    m_RotationDrive.positionDamper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
    m_LowTwistLimit.limit = -20.0f;
    m_HighTwistLimit.limit = 70.0f;
    m_Swing1Limit.limit = 40.0f;
}

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, true);
    // The drive and its two targets are not transferred here, so a loaded joint has them as the
    // constructor or a setter left them. The order of these calls is part of the stored layout.
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)
IMPLEMENT_ENGINE_CLASS(CharacterJoint)

void CharacterJoint::Reset()
{
    Super::Reset();
    m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_SwingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    // The whole struct is replaced before single fields are set, so that fields not named below
    // also lose what a user gave them. The limits below follow the same pattern.
    m_RotationDrive = JointDrive();
    m_RotationDrive.positionSpring = 50.0f;
    m_RotationDrive.positionDamper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
    m_LowTwistLimit = SoftJointLimit();
    m_LowTwistLimit.limit = -20.0f;
    m_HighTwistLimit = SoftJointLimit();
    m_HighTwistLimit.limit = 70.0f;
    m_Swing1Limit = SoftJointLimit();
    m_Swing1Limit.limit = 40.0f;
    m_Swing2Limit = SoftJointLimit();
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // Each limit is clamped on its own: -200 becomes -180. Nothing here puts low below high;
    // SetTwistLimits sorts the pair on its way to the kit.
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::CalculateGlobalAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // The test is on the squared length, so an axis shorter than about 0.003 counts as missing and
    // x takes its place: 0.003 squared is 0.000009, below the bound. The work is done on copies,
    // which leaves m_Axis and m_SwingAxis as the user set them.
    Vector3f localAxis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    Vector3f swing = m_SwingAxis;
    OrthoNormalize(&localAxis, &swing);
    Transform& transform = GetTransform();
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(localAxis);
    normal = transform.TransformDirection(swing);
    // The joint frame's rotation: rows axis, swing axis and their cross product.
    Matrix3x3f frame;
    frame.SetBasisTransposed(axis, normal, Cross(axis, normal));
    Quaternionf jointFrame;
    MatrixToQuaternion(frame, jointFrame);
    // ApplyDriveOrientation depends on this value, so it has to be worked out again when the axes
    // or the transform's rotation change. With axis x, swing axis y and an unrotated transform,
    // the cross product is z, the frame is the identity and so is this rotation.
    m_JointSpaceRotation = jointFrame * Conjugate(transform.GetRotation());
}

void CharacterJoint::SetTwistLimits(NxD6JointDesc& desc) const
{
    // Both sides are written even when one setter changed one limit, because the swap needs the
    // pair. A low of 30 with a high of -10 reaches the kit as -10 to 30, each limit moving with
    // its other values, while the members keep the user's order.
    desc.twistLimit.low = ToKitSoftLimit(m_LowTwistLimit, true);
    desc.twistLimit.high = ToKitSoftLimit(m_HighTwistLimit, true);
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
}

void CharacterJoint::SetDrives(NxD6JointDesc& desc) const
{
    // The slerp flag set in Create makes the kit use the slerp drive; swing and twist get the same
    // values so that the three never disagree.
    const NxJointDriveDesc drive = ToKitDrive(m_RotationDrive);
    desc.swingDrive = drive;
    desc.twistDrive = drive;
    desc.slerpDrive = drive;
}

void CharacterJoint::Create()
{
    NxD6JointDesc desc;
    // A simulating joint fills the descriptor first, so whatever is not overwritten below keeps
    // its live value. Otherwise the descriptor's own defaults apply.
    NxD6Joint* live = m_Joint != nullptr ? m_Joint->isD6Joint() : nullptr;
    if (live != nullptr && live->getState() == NX_JS_SIMULATING)
        live->saveToDesc(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    SetTwistLimits(desc);
    desc.swing1Limit = ToKitSoftLimit(m_Swing1Limit, true);
    desc.swing2Limit = ToKitSoftLimit(m_Swing2Limit, true);
    LimitAngularMotions(desc);
    desc.driveAngularVelocity = m_TargetAngularVelocity;
    // Assigned rather than added, which drops any other flag that came from the live joint.
    desc.flags = NX_D6JOINT_SLERP_DRIVE;
    SetDrives(desc);
    // A refused descriptor ends the call before the joint and the target rotation are touched
    // here.
    if (!FinalizeDescriptor(desc, 0))
        return;
    // The lambda reloads an existing joint through m_Joint, and its cast holds because the
    // descriptor passed in is the NxD6JointDesc above.
    LoadOrCreate(
        desc, [this](const NxJointDesc& d) { return m_Joint->isD6Joint()->loadFromDesc(static_cast<const NxD6JointDesc&>(d)); });
    // This comes last because it does nothing without a joint. It replaces any earlier target with
    // the transform's present rotation, so a caller who wants another target must set it after
    // Create.
    SetTargetRotation(GetTransform().GetRotation());
}

bool CharacterJoint::ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change)
{
    return ModifyD6Joint(m_Joint, [&](NxD6JointDesc& d) {
        // The motions are set before the caller's change, so the change has the last word.
        LimitAngularMotions(d);
        change(d);
    });
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    ApplyAnchorsAndAxes(kJointAxes);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    // The member is stored first because SetTwistLimits reads the members, not the argument.
    // Without a live joint the stored value waits for the next Create.
    m_LowTwistLimit = limit;
    ModifyLiveJoint([&](NxJointDesc& d) { SetTwistLimits(static_cast<NxD6JointDesc&>(d)); });
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    ModifyLiveJoint([&](NxJointDesc& d) { SetTwistLimits(static_cast<NxD6JointDesc&>(d)); });
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    ModifyLiveJoint([&](NxJointDesc& d) { static_cast<NxD6JointDesc&>(d).swing1Limit = ToKitSoftLimit(limit, true); });
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    ModifyLiveJoint([&](NxJointDesc& d) { static_cast<NxD6JointDesc&>(d).swing2Limit = ToKitSoftLimit(limit, true); });
}

void CharacterJoint::SetRotationDrive(const JointDrive& drive)
{
    m_RotationDrive = drive;
    ModifyLiveJoint([&](NxJointDesc& d) { SetDrives(static_cast<NxD6JointDesc&>(d)); });
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    if (m_Joint == nullptr)
        return;
    // Normalising matters because ApplyDriveOrientation uses conjugates as inverses, which holds
    // for unit quaternions alone. (0, 0, 0, 2) becomes (0, 0, 0, 1), and a length below 0.00001
    // gives the identity instead of a division by almost nothing.
    const float length = Magnitude(rotation);
    m_TargetRotation = length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : rotation / length;
    ApplyDriveOrientation();
}

void CharacterJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    // Stored even without a joint, unlike the target rotation, since Create copies it into the
    // descriptor.
    m_TargetAngularVelocity = velocity;
    if (m_Joint != nullptr)
        m_Joint->isD6Joint()->setDriveAngularVelocity(velocity);
}

void CharacterJoint::ApplyDriveOrientation()
{
    if (m_Joint == nullptr)
        return;
    const Quaternionf& j = m_JointSpaceRotation;
    // The inverse of the target is carried into joint space by a change of basis. An identity
    // target stays the identity whatever j is, because j times its conjugate cancels.
    m_Joint->isD6Joint()->setDriveOrientation(j * Conjugate(m_TargetRotation) * Conjugate(j));
}
