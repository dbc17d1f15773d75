// The main scene's report callbacks, the records they keep and their delivery
// as script messages.
#include "Runtime/Physics/PhysicsReports.h"

#include <cstring>
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scene/DestroyRules.h"

namespace
{
// Turns the kit's callbacks into script messages that are sent after the step. Three report
// objects, installed by AttachPhysicsReports, append to s_Records while the scene runs;
// ProcessPhysicsReports then swaps each list into s_Delivering and passes its records to the
// matching Deliver function. A contact message carries a pointer to the record itself, and
// SeeContact and SeeContactPoint turn that record into the view of the party named by its side.
// Trigger and contact records hold raw pointers, which is why destruction is held back while they
// are delivered.
struct TriggerRecord
{
    uint32_t status;
    Collider* trigger;
    Collider* other;
};

// Keeps the joint's instance ID instead of a pointer, because the component may be destroyed
// between the break and the delivery; a lookup by ID then finds nothing, where a pointer would
// dangle.
struct BrokenJointRecord
{
    float force;
    InstanceID joint;
};

struct ReportRecords
{
    std::vector<TriggerRecord> triggers;
    std::vector<PhysicsContactRecord> contacts;
    std::vector<BrokenJointRecord> brokenJoints;
};
ReportRecords s_Records;

class TriggerMessage : public NxUserTriggerReport
{
public:
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxShapeFlag status) override
    {
        // Either collider may be null here; DeliverTrigger drops such a record.
        s_Records.triggers.push_back({uint32_t(status), ColliderOfShape(&triggerShape), ColliderOfShape(&otherShape)});
    }
};

// The collider of an actor's first shape; null for an actor without shapes.
Collider* FirstCollider(const NxActor* actor)
{
    return actor != nullptr && actor->getNbShapes() > 0 ? ColliderOfShape(actor->getShapes()[0]) : nullptr;
}

Vector3f DynamicVelocity(const NxActor* actor)
{
    return actor != nullptr && actor->isDynamic() ? actor->getLinearVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
}

class ContactMessage : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, uint32_t events) override
    {
        // A deleted actor's pointer must not be followed, so it is replaced by null. That party
        // then has no body, no collider and zero velocity, and Send skips it, while the other
        // party still gets its message.
        const NxActor* actor0 = pair.isDeletedActor[0] ? nullptr : pair.actors[0];
        const NxActor* actor1 = pair.isDeletedActor[1] ? nullptr : pair.actors[1];
        PhysicsContactRecord& record = s_Records.contacts.emplace_back();
        record.events = events;
        // The cast is unchecked: an actor's userData has to be its Rigidbody, or null when it has
        // none.
        record.body0 = actor0 != nullptr ? static_cast<Rigidbody*>(actor0->userData) : nullptr;
        record.body1 = actor1 != nullptr ? static_cast<Rigidbody*>(actor1->userData) : nullptr;
        record.collider0 = FirstCollider(actor0);
        record.collider1 = FirstCollider(actor1);
        record.normalForce = pair.sumNormalForce;
        record.frictionForce = pair.sumFrictionForce;
        // A moving body at (3, 0, 0) against a static wall gives (3, 0, 0), as the wall counts as
        // zero.
        record.relativeVelocity = DynamicVelocity(actor0) - DynamicVelocity(actor1);
        // The points are copied out of the pair because they are read only at delivery, after this
        // callback has returned.
        record.points.reserve(pair.pointCount);
        for (uint32_t i = 0; i < pair.pointCount; ++i)
        {
            const NxContactPoint& point = pair.points[i];
            record.points.push_back(
                {ColliderOfShape(point.shapes[0]), ColliderOfShape(point.shapes[1]), point.point, point.normal});
        }
    }
};

class BrokenJointMessage : public NxUserNotify
{
public:
    // The kit releases the joint on our answer: the component forgets it first.
    bool onJointBreak(float breakingForce, NxJoint& brokenJoint) override
    {
        // A joint without a component is recorded all the same, with ID 0.
        Joint* joint = static_cast<Joint*>(brokenJoint.userData);
        if (joint != nullptr)
            joint->KitJointBroken();
        s_Records.brokenJoints.push_back({breakingForce, joint != nullptr ? joint->GetInstanceID() : InstanceID(0)});
        return true;
    }
};

void Send(Component* receiver, const MessageDescriptor& message, MessageArgs& args)
{
    // The one null check for all messages, so the Deliver functions can pass a missing party
    // without testing it.
    if (receiver != nullptr)
        receiver->SendMessageAny(message, args);
}

void SendCollider(Component* receiver, const MessageDescriptor& message, Collider* parameter)
{
    MessageArgs args = MessageArgs::Pointer(kClassCollider, parameter);
    Send(receiver, message, args);
}

// The collider's body when it has one, else the collider.
Component* BodyOrCollider(Collider& collider)
{
    Rigidbody* body = collider.GetAttachedRigidbody();
    return body != nullptr ? static_cast<Component*>(body) : &collider;
}

// One overlap can reach up to four receivers. Take a trigger T on a child of body B, and a
// collider C on a child of body D: T hears first, then D, then C if it is itself a trigger, then
// B. The game object comparisons keep a body that sits on the collider's own object from being
// told twice.
void DeliverTrigger(const TriggerRecord& record)
{
    Collider* trigger = record.trigger;
    Collider* other = record.other;
    if (trigger == nullptr || other == nullptr)
        return;
    // Any status other than enter or leave is delivered as stay.
    const MessageDescriptor& message = record.status == NX_TRIGGER_ON_ENTER   ? kOnTriggerEnter
                                       : record.status == NX_TRIGGER_ON_LEAVE ? kOnTriggerExit
                                                                              : kOnTriggerStay;
    SendCollider(trigger, message, other);
    // The other party hears it through its body; its own game object too when
    // that is another one and it is a trigger itself.
    Component* otherReceiver = BodyOrCollider(*other);
    SendCollider(otherReceiver, message, trigger);
    if (otherReceiver->GetGameObjectPtr() != other->GetGameObjectPtr() && other->GetIsTrigger())
        SendCollider(other, message, trigger);
    // A trigger on a child of a body: the body's game object hears it as well.
    Component* triggerBody = BodyOrCollider(*trigger);
    if (triggerBody->GetGameObjectPtr() != trigger->GetGameObjectPtr())
        SendCollider(triggerBody, message, other);
}

void DeliverContact(PhysicsContactRecord& record)
{
    // The events are bits, so one record can send several messages, in the order of this table:
    // events 10, which is 2 + 8, sends enter and then stay to both parties.
    static const struct
    {
        uint32_t event;
        const MessageDescriptor* message;
    } kEvents[] = {
        {NX_NOTIFY_ON_START_TOUCH, &kOnCollisionEnter},
        {NX_NOTIFY_ON_END_TOUCH, &kOnCollisionExit},
        {NX_NOTIFY_ON_TOUCH, &kOnCollisionStay},
    };
    // The body is preferred, as the message belongs to the whole object; the first collider stands
    // in when there is none.
    Component* party0 = record.body0 != nullptr ? static_cast<Component*>(record.body0) : record.collider0;
    Component* party1 = record.body1 != nullptr ? static_cast<Component*>(record.body1) : record.collider1;
    for (const auto& entry : kEvents)
    {
        if ((record.events & entry.event) == 0)
            continue;
        // The arguments point to the record, not to a copy. Setting side before each Send is
        // therefore what changes the view between the two parties, and the record must stay in
        // place until both have been told.
        MessageArgs args = MessageArgs::Pointer(kMessageParamCollision, &record);
        record.side = 0;
        Send(party0, *entry.message, args);
        record.side = 1;
        Send(party1, *entry.message, args);
    }
}

void DeliverBrokenJoint(const BrokenJointRecord& record)
{
    Joint* joint = CheckedObjectCast<Joint>(FindObjectByInstanceID(record.joint));
    if (joint == nullptr)
        return;
    GameObject* gameObject = joint->GetGameObjectPtr();
    // An inactive game object gets no message, but its broken joint is still destroyed below.
    if (gameObject != nullptr && gameObject->IsActive())
    {
        MessageArgs args;
        args.parameterType = kMessageParamFloat;
        // The float's bytes go into the general data field as they are; parameterType tells the
        // receiver how to read them.
        std::memcpy(&args.data, &record.force, sizeof(float));
        gameObject->SendMessageAny(kOnJointBreak, args);
    }
    // A script may have destroyed it by now.
    joint = CheckedObjectCast<Joint>(FindObjectByInstanceID(record.joint));
    if (joint == nullptr || joint->GetGameObjectPtr() == nullptr)
        return;
    // The ban set by ProcessPhysicsReports is lifted for this one call and put back for the joints
    // still to come. Triggers and contacts are already delivered and cleared, and the remaining
    // records hold IDs, so no raw pointer in the lists can go stale.
    SetDisableImmediateDestruction(false);
    DestroyObjectHighLevel(joint, false);
    SetDisableImmediateDestruction(true);
}

// The lists being delivered: a script's message cannot add to them, and
// both keep their capacity for the next step.
ReportRecords s_Delivering;
}

ContactSeenBy SeeContact(const PhysicsContactRecord& record)
{
    // With v0 = (3, 0, 0) and v1 = (1, 0, 0) the record holds (2, 0, 0). Party 1 sees the other
    // coming at (2, 0, 0), party 0 sees it at (-2, 0, 0).
    if (record.side == 1)
        return {record.body0, record.collider0, record.relativeVelocity};
    return {record.body1, record.collider1, -record.relativeVelocity};
}

PhysicsContactPoint SeeContactPoint(const PhysicsContactRecord& record, const PhysicsContactPoint& point)
{
    // Points are stored from the view of party 0, so only party 1 needs the colliders swapped and
    // the normal turned round.
    if (record.side == 1)
        return {point.collider1, point.collider0, point.point, -point.normal};
    return point;
}

void AttachPhysicsReports(NxScene& scene)
{
    // Removes and deletes reports already on the scene, which would otherwise leak when replaced.
    // Records not yet delivered are dropped with them.
    DetachPhysicsReports(scene);
    scene.setUserTriggerReport(new TriggerMessage());
    scene.setUserContactReport(new ContactMessage());
    scene.setUserNotify(new BrokenJointMessage());
}

void DetachPhysicsReports(NxScene& scene)
{
    // The pointers are read before the setters clear them, and deleted only once the scene has let
    // go of them. They must come from new, as in AttachPhysicsReports; a scene without reports
    // gives nulls, which delete ignores.
    NxUserTriggerReport* triggers = scene.getUserTriggerReport();
    NxUserContactReport* contacts = scene.getUserContactReport();
    NxUserNotify* notify = scene.getUserNotify();
    scene.setUserTriggerReport(nullptr);
    scene.setUserContactReport(nullptr);
    scene.setUserNotify(nullptr);
    delete triggers;
    delete contacts;
    delete notify;
    s_Records.triggers.clear();
    s_Records.contacts.clear();
    s_Records.brokenJoints.clear();
}

void ProcessPhysicsReports()
{
    if (s_Records.triggers.empty() && s_Records.contacts.empty() && s_Records.brokenJoints.empty())
        return;
    // The former value is restored at the end instead of a plain false, so a caller that had
    // already forbidden destruction keeps it so.
    const bool wasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);

    // Each list is swapped only when its turn comes. A contact recorded while triggers are being
    // delivered still goes out in this run, whereas a new trigger waits for the next one.
    s_Delivering.triggers.swap(s_Records.triggers);
    for (const TriggerRecord& record : s_Delivering.triggers)
        DeliverTrigger(record);
    s_Delivering.triggers.clear();

    s_Delivering.contacts.swap(s_Records.contacts);
    for (PhysicsContactRecord& record : s_Delivering.contacts)
        DeliverContact(record);
    s_Delivering.contacts.clear();

    s_Delivering.brokenJoints.swap(s_Records.brokenJoints);
    for (const BrokenJointRecord& record : s_Delivering.brokenJoints)
        DeliverBrokenJoint(record);
    s_Delivering.brokenJoints.clear();

    SetDisableImmediateDestruction(wasDisabled);
}
