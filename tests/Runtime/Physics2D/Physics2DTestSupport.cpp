// The 2D physics tests' engine (the real module and the probe class) and fixture.
#include "tests/Runtime/Physics2D/Physics2DTestSupport.h"

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "tests/Support/EngineOnce.h"

namespace
{
// Runs the real 2D physics module beside a probe component whose callbacks append each message
// they get to one log shared by the whole process. StartPhysics2DTestEngine registers the probe's
// module before the engine starts; after that a fixed step delivers messages to the two Record
// functions, and tests read them back with Received. SetUp resets the settings and the log, Make
// records the instance ID of each object, and TearDown destroys the objects through those IDs.
// Entries of different receivers are mixed in order of arrival.
std::vector<ProbeEntry> g_ProbeLog;

// Gives an empty name for a null component or one without a game object, so an entry can still be
// recorded. The callers copy the text into a std::string at once, so the entry does not depend on
// the object living on.
const char* OwnerName(const Component* component)
{
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetName() : "";
}

void RecordTrigger(void* receiver, int messageID, MessageArgs& args)
{
    ProbeEntry entry;
    entry.receiver = OwnerName(static_cast<Component*>(static_cast<Object*>(receiver)));
    entry.message = GetMessageHandler()->GetMessageName(messageID);
    // A trigger message carries the other collider itself as its data, with no contact details, so
    // the entry's point count stays 0.
    entry.other = OwnerName(reinterpret_cast<Collider2D*>(args.data));
    g_ProbeLog.push_back(entry);
}

void RecordCollision(void* receiver, int messageID, MessageArgs& args)
{
    const ContactRecord2D& record = *reinterpret_cast<const ContactRecord2D*>(args.data);
    // One record describes the contact for both sides, with its normal pointing from collider A to
    // collider B. A receiver on side A therefore gets both vectors negated: a record normal of (0,
    // 1) is logged as (0, -1) for A and as (0, 1) for B.
    const bool sideA = record.receiverSide == 1;
    const float sign = sideA ? -1.0f : 1.0f;
    ProbeEntry entry;
    entry.receiver = OwnerName(static_cast<Component*>(static_cast<Object*>(receiver)));
    entry.message = GetMessageHandler()->GetMessageName(messageID);
    entry.other = OwnerName(sideA ? record.colliderB : record.colliderA);
    entry.normal = Vector2f(sign * record.normal.x, sign * record.normal.y);
    entry.relativeVelocity = Vector2f(sign * record.relativeVelocity.x, sign * record.relativeVelocity.y);
    entry.points = record.pointCount;
    g_ProbeLog.push_back(entry);
}

const ModuleClassEntry kProbeClasses[] = {
    EngineClassRow<ContactProbe2D>({.initialize = &ContactProbe2D::InitializeClass}),
};
const char* const kProbeDependencies[] = {"physics2d"};
const ModuleDescription kProbeModule = {
    .name = "physics2d-probes",
    .dependencies = kProbeDependencies,
    .classes = kProbeClasses,
};
}

// The probe has no fields of its own, so just the base component's data is transferred.
template<class TransferFunction>
void ContactProbe2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ContactProbe2D)
IMPLEMENT_ENGINE_CLASS(ContactProbe2D)

void ContactProbe2D::InitializeClass()
{
    // Each callback must be registered with the parameter type it decodes. Swapping the two
    // functions would read a collider pointer as a contact record.
    for (const MessageDescriptor* message : {&kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D})
        RegisterMessageCallback(kClassContactProbe2D, *message, &RecordTrigger, kClassCollider2D);
    for (const MessageDescriptor* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D})
        RegisterMessageCallback(kClassContactProbe2D, *message, &RecordCollision, kMessageParamCollision2D);
}

std::vector<ProbeEntry>& ContactProbe2D::Log() { return g_ProbeLog; }

void StartPhysics2DTestEngine()
{
    EngineOptions options;
    // The options take a pointer, so the description is a static object, and it has to be added
    // before the engine is initialized.
    options.standInModules.push_back(&kProbeModule);
    ASSERT_TRUE(InitializeEngineOnce(options));
}

void Physics2DTest::SetUp()
{
    GetPhysics2DSettings().Reset();
    // Runs after Reset so that it works on the default values and not on what the previous test
    // left.
    GetPhysics2DSettings().AwakeFromLoad(kDefaultAwakeFromLoad);
    g_ProbeLog.clear();
}

void Physics2DTest::TearDown()
{
    // Newest first, so later objects go before those they were built upon. The lookup by ID skips
    // objects that the test has already destroyed, which stored pointers could not do.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
    {
        if (Object* object = FindObjectByInstanceID(*it))
            DestroyObjectHighLevel(object, true);
    }
    // Lets a test call TearDown itself between the rows of a table: the next call finds nothing to
    // destroy twice.
    m_Made.clear();
    // Contacts of the destroyed objects end with this step's report.
    Step();
    // Cleared after the step, because the step can still add entries.
    g_ProbeLog.clear();
}

GameObject& Physics2DTest::Make(const char* name, const std::vector<const char*>& components, const Vector3f& position)
{
    std::vector<const char*> all = {"Transform"};
    all.insert(all.end(), components.begin(), components.end());
    GameObject* gameObject = CreateGameObject(name, all);
    m_Made.push_back(gameObject->GetInstanceID());
    if (position != Vector3f())
        TransformOf(*gameObject).SetPosition(position);
    return *gameObject;
}

GameObject& Physics2DTest::MakeBox(const char* name, const Vector3f& position, const Vector2f& size, bool dynamic)
{
    std::vector<const char*> components;
    if (dynamic)
        components.push_back("Rigidbody2D");
    components.push_back("BoxCollider2D");
    components.push_back("ContactProbe2D");
    GameObject& gameObject = Make(name, components, position);
    Get<BoxCollider2D>(gameObject).SetSize(size);
    return gameObject;
}

void Physics2DTest::Step(int count)
{
    for (int i = 0; i < count; ++i)
        GetPhysics2DManager()->FixedUpdate();
}

// Returns copies, so the result stays valid over later steps, unlike the reference that Log()
// hands out.
std::vector<ProbeEntry> Physics2DTest::Received(const std::string& message)
{
    std::vector<ProbeEntry> entries;
    for (const ProbeEntry& entry : g_ProbeLog)
        if (entry.message == message)
            entries.push_back(entry);
    return entries;
}
