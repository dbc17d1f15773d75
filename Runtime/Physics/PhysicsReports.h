// Trigger, contact and joint-break reports of the main scene. During a step
// the kit's callbacks only record; after it ProcessPhysicsReports delivers
// the records as script messages, with immediate destruction forbidden, so
// that scripts reacting to one message cannot pull objects from under the
// records still to come.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Scripting/ScriptingTypes.h"

class Collider;
class NxScene;
class Rigidbody;

struct PhysicsContactPoint
{
    Collider* collider0;
    Collider* collider1;
    Vector3f point;
    Vector3f normal; // from party 1 towards party 0
};

// The data of a collision message: one pair, told to each party in turn.
struct PhysicsContactRecord
{
    uint32_t events = 0; // start 2, end 4, touching 8
    uint8_t side = 0;    // the party being told
    Rigidbody* body0 = nullptr;
    Rigidbody* body1 = nullptr;
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f normalForce;
    Vector3f frictionForce;
    Vector3f relativeVelocity; // v0 - v1, zero for a body that is not dynamic
    std::vector<PhysicsContactPoint> points;
};

// Install the recording callbacks on the scene, or take them off and delete them.
void AttachPhysicsReports(NxScene& scene);
void DetachPhysicsReports(NxScene& scene);
// Delivers and clears every record: triggers, then contacts, then broken joints.
void ProcessPhysicsReports();

// A contact as the party named by the record's side sees it: the other
// party's body and collider, the other's velocity relative to its own, and
// each point's own collider first with the normal pointing at it.
struct ContactSeenBy
{
    Rigidbody* rigidbody;
    Collider* collider;
    Vector3f relativeVelocity;
};
ContactSeenBy SeeContact(const PhysicsContactRecord& record);
PhysicsContactPoint SeeContactPoint(const PhysicsContactRecord& record, const PhysicsContactPoint& point);

// The script Collision of that view; null without the managed classes.
ScriptingObjectPtr ConvertContactToScript(const PhysicsContactRecord& record);
