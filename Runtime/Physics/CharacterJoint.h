// CharacterJoint (class 144): a ball-and-socket joint for ragdoll limbs: no
// translation, a twist about the axis between two limits, swings about the
// swing axis and the third axis, and a slerp drive towards a target rotation.
#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics/Joint.h"

class CharacterJoint : public Joint
{
    DECLARE_ENGINE_CLASS(CharacterJoint, Joint)

public:
    CharacterJoint(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
    // Twist limits within -180..180, swing limits within 0..180.
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    // Also keeps the joint-space rotation of the frame.
    void CalculateGlobalAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    const JointDrive& GetRotationDrive() const { return m_RotationDrive; }
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    virtual void SetSwingAxis(const Vector3f& axis);
    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    // The drive's mode is the kit's drive type, so a drive that is set acts.
    void SetRotationDrive(const JointDrive& drive);
    // Only with a live joint: normalised, stored and sent in joint space.
    void SetTargetRotation(const Quaternionf& rotation);
    void SetTargetAngularVelocity(const Vector3f& velocity);

protected:
    bool ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change) override;

private:
    void ApplyDriveOrientation();
    void SetTwistLimits(NxD6JointDesc& desc) const;
    void SetDrives(NxD6JointDesc& desc) const;

    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    Quaternionf m_JointSpaceRotation;
    Vector3f m_SwingAxis;
    JointDrive m_RotationDrive;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
};
