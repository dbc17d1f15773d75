// HingeJoint (class 59): turns about one axis through the anchor, with an
// optional angle limit, motor and spring (a kit revolute joint).
#pragma once

#include "Runtime/Physics/Joint.h"

class HingeJoint : public Joint
{
    DECLARE_ENGINE_CLASS(HingeJoint, Joint)

public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode)
        : Joint(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()
    void Create() override;

    const JointMotor& GetMotor() const { return m_Motor; }
    const JointSpring& GetSpring() const { return m_Spring; }
    const JointLimits& GetLimits() const { return m_Limits; }
    bool GetUseLimits() const { return m_UseLimits; }
    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseSpring() const { return m_UseSpring; }
    void SetMotor(const JointMotor& motor);
    void SetSpring(const JointSpring& spring);
    // Stores the limits as given; the kit gets them clamped to -360..360 degrees (with an error each), low first.
    void SetLimits(const JointLimits& limits);
    void SetUseLimits(bool use);
    void SetUseMotor(bool use);
    void SetUseSpring(bool use);
    // Degrees per second and degrees; 0 without a live joint.
    float GetVelocity() const;
    float GetAngle() const;

protected:
    bool ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change) override;

private:
    NxJointLimitPairDesc KitLimits() const;
    NxMotorDesc KitMotor() const;
    NxSpringDesc KitSpring() const;
    void SetKitFlag(uint32_t flag, bool value);

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
};
