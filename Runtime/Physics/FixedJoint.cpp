// FixedJoint: all six motions locked.
#include "Runtime/Physics/FixedJoint.h"

#include "Runtime/Serialization/TransferImplementation.h"

// Builds a kit six-degree-of-freedom joint with every motion locked. Create starts from the
// descriptor of a simulating live joint if there is one, lets FinalizeDescriptor set actors and
// frames, and ends in LoadOrCreate, which reloads or creates.
bool ModifyD6Joint(NxJoint* joint, const std::function<void(NxD6JointDesc&)>& change)
{
    return ModifyKitJoint<NxD6JointDesc>(joint, &NxJoint::isD6Joint, change);
}

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, false, false);
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)
IMPLEMENT_ENGINE_CLASS(FixedJoint)

void FixedJoint::Create()
{
    NxD6JointDesc desc;
    // The saved descriptor carries the local frames of the live joint, which FinalizeDescriptor
    // does not fill again while that joint stays.
    NxD6Joint* live = m_Joint != nullptr ? m_Joint->isD6Joint() : nullptr;
    if (live != nullptr && live->getState() == NX_JS_SIMULATING)
        live->saveToDesc(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    if (!FinalizeDescriptor(desc, 0))
        return;
    LoadOrCreate(
        desc, [this](const NxJointDesc& d) { return m_Joint->isD6Joint()->loadFromDesc(static_cast<const NxD6JointDesc&>(d)); });
}

bool FixedJoint::ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change)
{
    return ModifyD6Joint(m_Joint, [&](NxD6JointDesc& d) { change(d); });
}
