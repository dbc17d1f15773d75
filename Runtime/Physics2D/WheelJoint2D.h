// WheelJoint2D (class 235): a wheel on a sprung axis, with an optional motor
// (Box2D's wheel joint); it always needs a connected rigid body.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/JointTypes2D.h"

class WheelJoint2D : public AnchoredJoint2D
{
    DECLARE_ENGINE_CLASS(WheelJoint2D, AnchoredJoint2D)

public:
    WheelJoint2D(MemLabelId label, ObjectCreationMode mode)
        : AnchoredJoint2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    const JointSuspension2D& GetSuspension() const { return m_Suspension; }
    // Stored as given; the joint is made again.
    void SetSuspension(const JointSuspension2D& suspension);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    // Stored as given; switches the motor on.
    void SetMotor(const JointMotor2D& motor);

    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorTorque(float timeStep) const;

private:
    JointSuspension2D m_Suspension;
    JointMotor2D m_Motor;
    bool m_UseMotor = false;
};
