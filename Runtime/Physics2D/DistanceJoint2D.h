// DistanceJoint2D (class 232): keeps the anchors m_Distance apart, or only at
// most that far (m_MaxDistanceOnly). Box2D 2.4 has one distance joint for both:
// minimum = maximum = distance for the rigid rod, 0 to distance for the rope.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

class DistanceJoint2D : public AnchoredJoint2D
{
    DECLARE_ENGINE_CLASS(DistanceJoint2D, AnchoredJoint2D)

public:
    DistanceJoint2D(MemLabelId label, ObjectCreationMode mode)
        : AnchoredJoint2D(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    void CreateJoint() override;

    float GetDistance() const { return m_Distance; }
    // Clamped to [0.005, 1000000]; a running joint changes its length without waking anything.
    void SetDistance(float distance);
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    void SetMaxDistanceOnly(bool maxOnly);

private:
    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;
};
