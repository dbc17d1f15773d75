// SpringJoint2D (class 231): keeps the anchors m_Distance apart through a spring
// of m_Frequency and m_DampingRatio (Box2D 2.4 takes stiffness and damping made
// from them); frequency 0 makes it rigid.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

class SpringJoint2D : public AnchoredJoint2D
{
    DECLARE_ENGINE_CLASS(SpringJoint2D, AnchoredJoint2D)

public:
    SpringJoint2D(MemLabelId label, ObjectCreationMode mode)
        : AnchoredJoint2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio);
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency);

private:
    // Length, limits, stiffness and damping of the running joint from the fields.
    void ApplySpring();

    float m_Distance = 1.0f;
    float m_DampingRatio = 0.0f;
    float m_Frequency = 1.0f;
};
