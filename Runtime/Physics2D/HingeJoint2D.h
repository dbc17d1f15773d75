// HingeJoint2D (class 233): rotation about one point, with an optional motor and
// angle range (Box2D's revolute joint). Its reference angle is taken once and
// carried over re-creations.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/JointTypes2D.h"

class HingeJoint2D : public AnchoredJoint2D
{
    DECLARE_ENGINE_CLASS(HingeJoint2D, AnchoredJoint2D)

public:
    HingeJoint2D(MemLabelId label, ObjectCreationMode mode)
        : AnchoredJoint2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void DestroyJoint(bool resetReferenceAngle) override;

    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    // Clamped; switches the motor on.
    void SetMotor(const JointMotor2D& motor);
    const JointAngleLimit2D& GetLimits() const { return m_AngleLimits; }
    // Stored as given (clamped); Box2D gets the smaller angle as the lower limit.
    void SetLimits(const JointAngleLimit2D& limits);

    // 0 without a joint.
    int GetLimitState() const;
    float GetReferenceAngle() const;
    float GetJointAngle() const;
    float GetJointSpeed() const;
    float GetMotorTorque(float timeStep) const;

private:
    JointMotor2D m_Motor;
    JointAngleLimit2D m_AngleLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
    bool m_ReferenceAngleSaved = false;
    float m_SavedReferenceAngle = 0.0f; // radians
};
