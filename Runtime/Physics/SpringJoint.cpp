// SpringJoint: spring, damper and the distance range into a kit distance joint.
#include "Runtime/Physics/SpringJoint.h"

#include <algorithm>
#include "Runtime/Serialization/TransferImplementation.h"

// Turns the spring, damper and distance fields into a kit distance joint. Create fills a whole
// descriptor, while the setters store their value and change the existing joint through
// ModifyDistance. Both take the distance range from SetKitDistances.
SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode)
    : Joint(label, mode)
    , m_MinDistance(0.0f)
    , m_MaxDistance(0.5f)
    , m_Spring(2.0f)
    , m_Damper(0.2f)
{
}

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, false);
    transfer.Transfer(m_Spring, "m_Spring", 0x800);
    transfer.Transfer(m_Damper, "m_Damper", 0x800);
    transfer.Transfer(m_MinDistance, "m_MinDistance", 0x800);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", 0x800);
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)
IMPLEMENT_ENGINE_CLASS(SpringJoint)

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

void SpringJoint::SetKitDistances(NxDistanceJointDesc& desc) const
{
    // The fields keep what the caller set, even in reverse order: a minimum of 2 with a maximum of
    // 0.5 reaches the kit as the range 0.5 to 2.
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
}

void SpringJoint::Create()
{
    NxDistanceJointDesc desc;
    NxDistanceJoint* live = m_Joint != nullptr ? m_Joint->isDistanceJoint() : nullptr;
    // Starts from the simulating joint's own descriptor, so that settings not overwritten below
    // carry over. This must come before the fields are filled in, or the saved values would
    // replace them.
    if (live != nullptr && live->getState() == NX_JS_SIMULATING)
        live->saveToDesc(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    SetKitDistances(desc);
    desc.flags |= NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED;
    // On failure the method leaves without loading or creating a joint.
    if (!FinalizeDescriptor(desc, 0))
        return;
    LoadOrCreate(desc, [this](const NxJointDesc& d) {
        return m_Joint->isDistanceJoint()->loadFromDesc(static_cast<const NxDistanceJointDesc&>(d));
    });
}

bool SpringJoint::ModifyDistance(const std::function<void(NxDistanceJointDesc&)>& change)
{
    return ModifyKitJoint<NxDistanceJointDesc>(m_Joint, &NxJoint::isDistanceJoint, change);
}

bool SpringJoint::ModifyLiveJoint(const std::function<void(NxJointDesc&)>& change)
{
    // Lets code that knows only the general descriptor change this joint, by passing the distance
    // descriptor on as its base.
    return ModifyDistance([&](NxDistanceJointDesc& d) { change(d); });
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    ModifyDistance([&](NxDistanceJointDesc& d) { d.spring.spring = spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    ModifyDistance([&](NxDistanceJointDesc& d) { d.spring.damper = damper; });
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    // Both ends are sent again, since a new minimum above the maximum swaps their roles.
    ModifyDistance([&](NxDistanceJointDesc& d) { SetKitDistances(d); });
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    ModifyDistance([&](NxDistanceJointDesc& d) { SetKitDistances(d); });
}
