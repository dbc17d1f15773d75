// SliderJoint2D (class 234): translation along one axis at m_Angle, with an
// optional motor and translation range (Box2D's prismatic joint). Its motor and
// joint speeds pass the degree conversion like the hinge's.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/JointTypes2D.h"

class SliderJoint2D : public AnchoredJoint2D
{
    DECLARE_ENGINE_CLASS(SliderJoint2D, AnchoredJoint2D)

public:
    SliderJoint2D(MemLabelId label, ObjectCreationMode mode)
        : AnchoredJoint2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;
    void DestroyJoint(bool resetReferenceAngle) override;

    float GetAngle() const { return m_Angle; }
    // A new axis: the joint is made again with a new reference angle.
    void SetAngle(float degrees);
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }
    // Clamped, the upper raised to the lower when smaller.
    void SetLimits(const JointTranslationLimits2D& limits);

    int GetLimitState() const;
    float GetReferenceAngle() const;
    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorForce(float timeStep) const;

private:
    float m_Angle = 0.0f;
    JointMotor2D m_Motor;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
    bool m_ReferenceAngleSaved = false;
    float m_SavedReferenceAngle = 0.0f;
};
