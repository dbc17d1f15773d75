// SpringJoint (class 145): keeps the anchors' distance between a minimum and a
// maximum, pulling towards that range with a spring and a damper (a kit
// distance joint).
#pragma once

#include "Runtime/Physics/Joint.h"

class SpringJoint : public Joint
{
    DECLARE_ENGINE_CLASS(SpringJoint, Joint)

public:
    SpringJoint(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void Create() override;

    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetSpring(float spring);
    void SetDamper(float damper);
    // The kit gets the smaller of the two as its minimum and the larger as its maximum.
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);

protected:
    bool ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change) override;

private:
    bool ModifyDistance(const std::function<void(NxDistanceJointDesc&)>& change);
    void SetKitDistances(NxDistanceJointDesc& desc) const;

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};
