/*
 * Records the physics messages that reach a probe component and gives the physics tests a fresh
 * state to start from. The probe class registers one callback for each message; the callback turns
 * its arguments into an entry, which is appended to a global list and then passed to an optional
 * hook. Tests make objects through the fixture, step the physics manager and pick entries from the
 * list by message name. The probes share the list and the hook, so SetUp and TearDown reset both.
 * The engine has to be running before SetUp, which already uses the physics manager.
 */
#include "tests/Runtime/Physics/PhysicsTestSupport.h"

#include <cstring>
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "tests/Support/EngineOnce.h"

namespace
{
std::vector<PhysicsProbeEntry> g_ProbeLog;
std::function<void(PhysicsProbe&, const PhysicsProbeEntry&)> g_OnMessage;

// A missing component, or one without a game object, gives an empty name instead of failing.
std::string OwnerName(const Component* component)
{
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetName() : "";
}

void Log(void* receiver, const PhysicsProbeEntry& entry)
{
    // The entry is stored before the hook runs, so the hook finds it in the log. The hook gets the
    // caller's own entry, not the stored one, and may therefore clear the log.
    g_ProbeLog.push_back(entry);
    if (g_OnMessage)
        g_OnMessage(*static_cast<PhysicsProbe*>(static_cast<Object*>(receiver)), entry);
}

PhysicsProbeEntry Entry(void* receiver, int messageID)
{
    PhysicsProbeEntry entry;
    // A void pointer has to go back to the type it was made from, here Object, before it can be
    // cast down to the component.
    entry.receiver = OwnerName(static_cast<Component*>(static_cast<Object*>(receiver)));
    entry.message = GetMessageHandler()->GetMessageName(messageID);
    return entry;
}

void RecordTrigger(void* receiver, int messageID, MessageArgs& args)
{
    PhysicsProbeEntry entry = Entry(receiver, messageID);
    entry.other = OwnerName(reinterpret_cast<Collider*>(args.data));
    Log(receiver, entry);
}

void RecordCollision(void* receiver, int messageID, MessageArgs& args)
{
    const PhysicsContactRecord& record = *reinterpret_cast<const PhysicsContactRecord*>(args.data);
    const ContactSeenBy seen = SeeContact(record);
    PhysicsProbeEntry entry = Entry(receiver, messageID);
    entry.other = OwnerName(seen.collider);
    entry.otherHasBody = seen.rigidbody != nullptr;
    entry.relativeVelocity = seen.relativeVelocity;
    entry.points = int(record.points.size());
    // A record may come without points; thisCollider and normal then keep their defaults.
    // Otherwise only the first point is looked at, while points holds the full count.
    if (!record.points.empty())
    {
        const PhysicsContactPoint point = SeeContactPoint(record, record.points[0]);
        entry.thisCollider = OwnerName(point.collider0);
        entry.normal = point.normal;
    }
    Log(receiver, entry);
}

void RecordJointBreak(void* receiver, int messageID, MessageArgs& args)
{
    PhysicsProbeEntry entry = Entry(receiver, messageID);
    // The force travels as the raw bytes of a float inside args.data, so it is copied out; a
    // numeric conversion would give a different value.
    std::memcpy(&entry.force, &args.data, sizeof(float));
    Log(receiver, entry);
}

const ModuleClassEntry kProbeClasses[] = {
    EngineClassRow<PhysicsProbe>({.initialize = &PhysicsProbe::InitializeClass}),
};
const char* const kProbeDependencies[] = {"physics"};
const ModuleDescription kProbeModule = {
    .name = "physics-probes",
    .dependencies = kProbeDependencies,
    .classes = kProbeClasses,
};
}

template<class TransferFunction>
void PhysicsProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsProbe)
IMPLEMENT_ENGINE_CLASS(PhysicsProbe)

void PhysicsProbe::InitializeClass()
{
    // The last argument of each registration has to agree with how its recorder reads args.data: a
    // collider for triggers, a contact record for collisions, a float for joint breaks.
    for (const MessageDescriptor* message : {&kOnTriggerEnter, &kOnTriggerStay, &kOnTriggerExit})
        RegisterMessageCallback(kClassPhysicsProbe, *message, &RecordTrigger, kClassCollider);
    for (const MessageDescriptor* message : {&kOnCollisionEnter, &kOnCollisionStay, &kOnCollisionExit})
        RegisterMessageCallback(kClassPhysicsProbe, *message, &RecordCollision, kMessageParamCollision);
    RegisterMessageCallback(kClassPhysicsProbe, kOnJointBreak, &RecordJointBreak, kMessageParamFloat);
}

std::vector<PhysicsProbeEntry>& PhysicsProbe::Log() { return g_ProbeLog; }

std::function<void(PhysicsProbe&, const PhysicsProbeEntry&)>& PhysicsProbe::OnMessage() { return g_OnMessage; }

std::vector<PhysicsProbeEntry> PhysicsTest::Received(const std::string& message)
{
    std::vector<PhysicsProbeEntry> found;
    for (const PhysicsProbeEntry& entry : g_ProbeLog)
        if (entry.message == message)
            found.push_back(entry);
    return found;
}

void StartPhysicsTestEngine()
{
    EngineOptions options;
    // The probe module has to be in the options before the engine starts, as they are handed over
    // only once here.
    options.standInModules.push_back(&kProbeModule);
    ASSERT_TRUE(InitializeEngineOnce(options));
    ASSERT_NE(GetDynamicsScene(), nullptr);
}

void PhysicsTest::SetUp()
{
    PhysicsManager& manager = GetPhysicsManager();
    // The manager outlives the single test, so settings that an earlier test changed are put back
    // here.
    manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    manager.SetRaycastsHitTriggers(true);
    g_ProbeLog.clear();
    g_OnMessage = nullptr;
}

void PhysicsTest::TearDown()
{
    // Objects go in reverse order of making. Looking them up by ID skips those that the test has
    // already destroyed.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        if (Object* object = FindObjectByInstanceID(*it))
            DestroyObjectHighLevel(object, true);
    m_Made.clear();
    // Cleared before the step below, whose messages could otherwise call a hook that refers to
    // locals of the finished test.
    g_OnMessage = nullptr;
    // Contacts and triggers of the destroyed objects end with this step's report.
    Step();
    g_ProbeLog.clear();
}

GameObject& PhysicsTest::Make(const char* name, const std::vector<const char*>& components, const Vector3f& position)
{
    GameObject* gameObject = CreateGameObject(name, {"Transform"});
    // The position is set before the components are added, so colliders and bodies start out in
    // the right place.
    TransformOf(*gameObject).SetPosition(position);
    AddComponentsByNames(*gameObject, components);
    m_Made.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

void PhysicsTest::Step(float dt) { GetPhysicsManager().FixedUpdate(dt); }

void PhysicsTest::Run(float seconds, float dt)
{
    // Adding 0.5 rounds to the nearest whole step: 0.2 s at 0.02 s gives 10 even if the division
    // comes out just below it.
    const int steps = int(seconds / dt + 0.5f);
    for (int i = 0; i < steps; ++i)
        Step(dt);
}
