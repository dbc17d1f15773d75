// The shared engine set-up of the game-object tests.
#include "tests/Runtime/Objects/GameObjects/GameObjectTestEnvironment.h"

#include <utility>
#include <gtest/gtest.h>
#include "Runtime/Objects/EngineStart.h"

namespace
{
template<class T>
void RegisterConcrete(int classID, int baseID)
{
    RegisterEngineClassByID(baseID);
    // The class name comes from the engine's class list, so classID must have an entry there.
    const EngineClassInfo* info = FindEngineClassInfo(classID);
    RegisterClass(classID, baseID, info->name, sizeof(T), &NewObjectForFactory<T>, false);
}

// The fold registers from left to right. IDs 129, 13 give TestGlobalManager<129> under 129, then
// TestGlobalManager<13> under 13, both with base 6.
template<int... IDs>
void RegisterGlobalManagers(std::integer_sequence<int, IDs...>)
{
    (RegisterConcrete<TestGlobalManager<IDs>>(IDs, 6), ...);
}

template<int... IDs>
void RegisterLevelManagers(std::integer_sequence<int, IDs...>)
{
    (RegisterConcrete<TestLevelManager<IDs>>(IDs, 3), ...);
}

// ---- The transform stand-in ----
TestTransformBase& T(Component* c) { return AsTestTransform(c); }

// Entries are matched to the struct by position. Swapping two of the same signature, such as
// position and scale, would still compile but return the wrong vector.
const TransformServices kTestTransformServices = {
    [](Component* t) { return T(t).parent; },
    [](Component* t) { return (int)T(t).children.size(); },
    [](Component* t, int i) { return T(t).children[i]; },
    [](Component* t, Component* p) { T(t).parent = p; },
    [](Component* p, int i) { T(p).children.erase(T(p).children.begin() + i); },
    [](Component* p, int i, Component* c) { T(p).children[i] = c; },
    [](Component* p, Component* c) { T(p).children.push_back(c); },
    [](Component* t) {
        // Clearing alone keeps the vector's capacity, so the next call asks for that memory to be
        // released too.
        T(t).children.clear();
        T(t).children.shrink_to_fit();
    },
    [](Component* t) { return T(t).handlesTransformChanged; },
    [](Component* t, bool v) { T(t).handlesTransformChanged = v; },
    [](Component* t) { return T(t).position; },
    [](Component* t) { return T(t).rotation; },
    [](Component* t) { return T(t).scale; },
    [](Component* t, const Vector3f& p, const Quaternionf& r, const Vector3f& s) {
        // Only stores the pose. Change bits arrive through the next entry and accumulate by OR, so
        // 1 followed by 4 leaves 5.
        T(t).position = p;
        T(t).rotation = r;
        T(t).scale = s;
    },
    [](Component* t, int bits) { T(t).changeBits |= bits; },
    [](Component* t) { T(t).scaleTypeUpdates++; },
    [](Component* t, float x, float y) {
        T(t).anchored[0] = x;
        T(t).anchored[1] = y;
    },
};

// ---- Component adding and destruction stand-ins ----
Component* TestAddComponent(GameObject& go, int classID, Object* script, std::string* error)
{
    Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        // Callers may pass a null error pointer and rely on the null result alone.
        if (error != nullptr)
            *error = "Can't add component because the component '" + ClassIDToString(classID) + "' can't be produced.";
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    component->Reset();
    go.AttachComponent(*component);
    // Runs after the attach, so the new transform is already on the game object. The first
    // argument is true for 4 and false for 224.
    if (classID == 4 || classID == 224)
        go.EnsureSingleTransformFirst(classID == 4, true);
    return component;
}

// ---- A stand-in scene module for the transform and component hook slots ----
const HookSlotAccessor kSceneHooks[] = {&FilledHook<&TransformServicesSlot>, &FilledHook<&ComponentServicesSlot>};

// The filledHooks list names the same two slots that initialize fills, so a slot added to one
// belongs in the other.
const ModuleDescription kSceneStandIn = {
    .name = "scene",
    .initialize =
        []() {
            TransformServicesSlot().Fill(kTestTransformServices);
            ComponentServices services = {};
            services.addComponent = &TestAddComponent;
            // The bool is ignored, so both of its values destroy the object in the same way.
            services.destroyObjectHighLevel = [](Object* object, bool) { DestroyObject(object); };
            ComponentServicesSlot().Fill(services);
        },
    .filledHooks = kSceneHooks,
};

// ---- Message handlers ----
template<int kClassID>
void LogMessage(void* receiver, int messageID, MessageArgs& args)
{
    Object* object = static_cast<Object*>(receiver);
    // The leading number is the handler's template argument, not the receiver's own class. A class
    // 212 object passed to the class 25 handler is logged as "25:<message>:<name>".
    MessageLog().push_back(std::to_string(kClassID) + ":" + GetMessageHandler()->GetMessageName(messageID) + ":" +
                           object->GetName());
}

void LogScriptMessage(void* receiver, int messageID, MessageArgs& args)
{
    LogMessage<kMonoBehaviourClassID>(receiver, messageID, args);
}

// Accepts whatever message ID it is asked about, leaving LogScriptMessage to record it.
bool ScriptWillHandle(void* receiver, int messageID, MessageArgs& args) { return true; }
}

void RegisterStandardTestMessageHandlers()
{
    RegisterMessageCallback(kRendererClassID, kOnLayersChanged, &LogMessage<kRendererClassID>, 0);
    RegisterMessageCallback(kRendererClassID, kOnTransformChanged, &LogMessage<kRendererClassID>, kMessageParamInt);
    RegisterMessageCallback(kMeshRendererClassID, kOnTransformChanged, &LogMessage<kMeshRendererClassID>, kMessageParamInt);
    RegisterMessageCallback(kCameraClassID, kOnTransformChanged, &LogMessage<kCameraClassID>, 0);
    RegisterMessageCallback(kMeshFilterClassID, kOnDidAddComponent, &LogMessage<kMeshFilterClassID>, 0);
    RegisterGeneralMessageHandler(kMonoBehaviourClassID, &LogScriptMessage, &ScriptWillHandle);
}

// Extra registrations run after the standard ones and before the build, so the built table can
// include both. Null, the default, gives the standard set alone.
void RebuildDispatchTable(void (*extraRegistrations)())
{
    CreateMessageDispatchTable();
    RegisterStandardTestMessageHandlers();
    if (extraRegistrations != nullptr)
        extraRegistrations();
    BuildMessageDispatchTable();
}

void InitializeGameObjectTestEnvironment()
{
    EngineOptions options;
    options.standInModules = {&kSceneStandIn};
    // Stand-ins for classes whose modules are built elsewhere, registered before the
    // registry's name-only registration of the same IDs.
    options.registerStandInClasses = []() {
        RegisterConcrete<TestTransform>(kClassTransform, kClassComponent);
        RegisterConcrete<TestRectTransform>(kClassRectTransform, kClassTransform);
        // The template argument and the registered ID must agree, because QueryClassID returns the
        // template argument.
        RegisterConcrete<RecordingComponent<kCameraClassID>>(kCameraClassID, 8);
        RegisterConcrete<RecordingComponent<kMeshRendererClassID>>(kMeshRendererClassID, 25);
        RegisterConcrete<RecordingComponent<kMeshFilterClassID>>(kMeshFilterClassID, 2);
        RegisterConcrete<RecordingComponent<kMonoBehaviourClassID>>(kMonoBehaviourClassID, 8);
        RegisterConcrete<RecordingComponent<kSpriteRendererClassID>>(kSpriteRendererClassID, 25);
        RegisterGlobalManagers(
            std::integer_sequence<int, 129, 13, 11, 94, 116, 30, 5, 98, 55, 141, 47, 147, 149, 155, 126, 19>());
        RegisterLevelManagers(std::integer_sequence<int, 29, 104, 127, 157, 196>());
    };
    options.beforePostInitialize = &RegisterStandardTestMessageHandlers;
    // A failed ASSERT_TRUE returns from this function only, so the caller keeps running unless it
    // checks for the failure.
    ASSERT_TRUE(InitializeEngine(options));
}

// Attaches just the listed classes, in order, so an object meant for SetParent needs 4 or 224 in
// its list. Unlike TestAddComponent, it doesn't call Reset on the components, and each ID must be
// producible.
GameObject* MakeGameObject(const char* name, const std::vector<int>& components, bool active)
{
    GameObject* go = static_cast<GameObject*>(ProduceObject(1, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name);
    for (int classID : components)
    {
        Component* component = static_cast<Component*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
        go->AttachComponent(*component);
    }
    // Activation comes last, when the whole component list is in place.
    if (active)
        go->Activate();
    return go;
}

void DestroyGameObjectAndComponents(GameObject* go)
{
    while (go->GetComponentCount() > 0)
    {
        Component* component = go->GetComponentAtIndex(0);
        // Erasing before destroying keeps a dead pointer out of the container. The front is taken
        // until the count is zero, and the game object goes last.
        go->EditComponentContainer().erase(go->EditComponentContainer().begin());
        DestroyObject(component);
    }
    DestroyObject(go);
}

// Links both directions and appends the child at the end. It doesn't look for an earlier parent,
// so a second call with the same pair lists the child twice. Both objects need a transform.
void SetParent(GameObject* child, GameObject* parent)
{
    TestTransformBase& c = AsTestTransform(child->QueryTransform());
    TestTransformBase& p = AsTestTransform(parent->QueryTransform());
    c.parent = &p;
    p.children.push_back(&c);
}
