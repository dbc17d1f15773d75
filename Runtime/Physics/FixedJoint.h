// FixedJoint (class 138): welds its body to the connected body or to the world
// (a kit six-degree-of-freedom joint with every motion locked).
#pragma once

#include "Runtime/Physics/Joint.h"

class FixedJoint : public Joint
{
    DECLARE_ENGINE_CLASS(FixedJoint, Joint)

public:
    FixedJoint(MemLabelId label, ObjectCreationMode mode)
        : Joint(label, mode)
    {
    }

    // Only the connected body and the break settings are serialized.
    DECLARE_OBJECT_SERIALIZE()
    void Create() override;

protected:
    bool ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change) override;
};

// The six-degree-of-freedom joints' live changes.
bool ModifyD6Joint(NxJoint* joint, const std::function<void(NxD6JointDesc&)>& change);
