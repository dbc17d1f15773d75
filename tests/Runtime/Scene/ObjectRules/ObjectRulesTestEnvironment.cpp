// The shared engine set-up of the object-rule tests.
#include "tests/Runtime/Scene/ObjectRules/ObjectRulesTestEnvironment.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "Runtime/Scene/DestroyRules.h"

std::vector<std::string>& RuleLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

std::function<void(Component&, AwakeFromLoadMode)>& RuleAwakeHook()
{
    static std::function<void(Component&, AwakeFromLoadMode)> s_Hook;
    return s_Hook;
}

std::function<void(Component&, MessageArgs&)>& PauseMessageHook()
{
    static std::function<void(Component&, MessageArgs&)> s_Hook;
    return s_Hook;
}

// A component without a game object gives "-", so an event can be recorded before it is attached.
std::string OwnerName(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "-";
}

// Builds the entries the tests compare, for example "Cube:BoxCollider:awake0".
void RecordRuleEvent(const Component& component, const char* event)
{
    RuleLog().push_back(OwnerName(component) + ":" + component.GetClassName() + ":" + event);
}

namespace
{
// T's class ID has to be in the engine class list, which supplies the base class and the name to
// register.
template<class T>
void RegisterConcrete()
{
    const int classID = T::GetClassIDStatic();
    const EngineClassInfo* info = FindEngineClassInfo(classID);
    // The base class goes first, because the registration below refers to it by ID.
    RegisterEngineClassByID(info->baseClassID);
    RegisterClass(classID, info->baseClassID, info->name, sizeof(T), &NewObjectForFactory<T>, false);
}

// Expands to one registration for each ID; RuleComponent<23> and RuleComponent<33> are separate
// types with their own factories.
template<int... IDs>
void RegisterComponents(std::integer_sequence<int, IDs...>)
{
    (RegisterConcrete<RuleComponent<IDs>>(), ...);
}

template<int... IDs>
void RegisterBehaviours(std::integer_sequence<int, IDs...>)
{
    (RegisterConcrete<RuleBehaviour<IDs>>(), ...);
}

// Behaves as a plain Transform and differs in its class ID only, so casts to Transform hold for it
// too. It records no events.
class RectTransformStandIn : public Transform
{
public:
    RectTransformStandIn(MemLabelId label, ObjectCreationMode mode)
        : Transform(label, mode)
    {
    }
    int QueryClassID() const override { return kClassRectTransform; }
    static int GetClassIDStatic() { return kClassRectTransform; }
};

void RegisterStandIns()
{
    // Component bases: MeshRenderer, MeshFilter, Rigidbody2D, Rigidbody, HingeJoint, MeshCollider,
    // BoxCollider, TextMesh, SphereCollider, CapsuleCollider.
    RegisterComponents(std::integer_sequence<int, 23, 33, 50, 54, 59, 64, 65, 102, 135, 136>());
    // Behaviour bases: Camera, AudioListener, AudioSource, AudioLowPassFilter, HingeJoint2D, script component.
    RegisterBehaviours(std::integer_sequence<int, 20, 81, 82, 169, 233, 114>());
    RegisterConcrete<TestMaterial>();
    RegisterConcrete<TestTexture>();
    RegisterConcrete<RectTransformStandIn>();
}

void ReceivePause(void* receiver, int, MessageArgs& args)
{
    // The hook is empty outside the tests that set it, and calling an empty std::function throws.
    if (PauseMessageHook())
        PauseMessageHook()(*static_cast<Component*>(receiver), args);
}

void RegisterMessageHandlers()
{
    RegisterMessageCallback(kClassMeshFilter, kOnApplicationPause, &ReceivePause, kMessageParamBool);
}
}

void InitializeObjectRulesTestEnvironment()
{
    // SetUp calls this for every test, but the engine starts once for the process and is then
    // shared.
    if (IsEngineInitialized())
        return;
    EngineOptions options;
    options.registerStandInClasses = &RegisterStandIns;
    options.beforePostInitialize = &RegisterMessageHandlers;
    // On failure this returns from the function, so no manager is produced in an engine that did
    // not start.
    ASSERT_TRUE(InitializeEngine(options));
    // TearDown reaches this manager through GetDelayedCallManager, so it has to be in the context
    // before the first test ends.
    SetManagerInContext(kDelayedCallManager, ProduceObject(kClassDelayedCallManager, 0, kMemManager, kCreateObjectDefault));
}

Transform& TransformOf(GameObject& gameObject) { return *static_cast<Transform*>(gameObject.QueryTransform()); }

void ObjectRulesTest::SetUp()
{
    InitializeObjectRulesTestEnvironment();
    RuleLog().clear();
}

void ObjectRulesTest::TearDown()
{
    // Children before parents: destroy in reverse order of making, skipping what is gone.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
    {
        // The list holds IDs instead of pointers, because a lookup shows whether an object is
        // gone, as after a test destroyed it or its parent took it along.
        Object* object = FindObjectByInstanceID(*it);
        if (object == nullptr)
            continue;
        // A game object takes its children and components with it, while an asset is destroyed
        // alone.
        if (object->GetClassID() == kClassGameObject)
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
        else
            DestroyObject(object);
    }
    m_Objects.clear();
    // Calls still waiting would otherwise carry over into the next test, as the manager outlives
    // this one.
    GetDelayedCallManager().ClearAll();
    // Emptied after the destruction, which itself records events such as "willDestroy".
    RuleLog().clear();
    // Tests set hooks that refer to their local variables, so the hooks must not outlive the test.
    RuleAwakeHook() = nullptr;
    PauseMessageHook() = nullptr;
}

GameObject& ObjectRulesTest::Make(const char* name, const std::vector<int>& classes, GameObject* parent, bool active)
{
    GameObject* gameObject = static_cast<GameObject*>(ProduceObject(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = static_cast<Transform*>(ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    // Attached before the classes given, so the transform is the first component and comes first
    // in ComponentNames.
    gameObject->AttachComponent(*transform);
    for (int classID : classes)
    {
        Component* component = static_cast<Component*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
        component->Reset();
        gameObject->AttachComponent(*component);
    }
    if (parent != nullptr)
        transform->SetParent(&TransformOf(*parent), kLocalPositionStays);
    // Activation comes last, when the components and the parent are in place.
    if (active)
        gameObject->Activate();
    m_Objects.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

std::vector<std::string> ObjectRulesTest::ComponentNames(GameObject& gameObject)
{
    std::vector<std::string> names;
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
        names.push_back(ClassIDToString(gameObject.GetComponentClassIDAtIndex(i)));
    return names;
}

void ObjectRulesTest::Track(Object* object)
{
    if (object != nullptr)
        m_Objects.push_back(object->GetInstanceID());
}

std::vector<std::string> ObjectRulesTest::TakeLog()
{
    std::vector<std::string> log;
    // The swap leaves the shared log empty, so each call returns only what happened since the one
    // before.
    log.swap(RuleLog());
    return log;
}
