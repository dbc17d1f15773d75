// The shared engine set-up of the scene tests.
#include "tests/Runtime/Scene/SceneTestEnvironment.h"

#include <gtest/gtest.h>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scene/DelayedCallManager.h"

// Starts the engine with a handful of test component classes and builds and tears down game
// objects for the scene tests. InitializeSceneTestEnvironment has to run first, because
// ProduceObject can create the test components after their classes are registered. Messages sent
// to the recording components end up in Record, which appends a line to the single log returned
// here; it lives for the whole process, so tests empty it between steps.
std::vector<std::string>& SceneMessageLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

namespace
{
// The base class is registered before the class that names it. The name comes from the engine's
// class list, so classID must have an entry there.
template<class T>
void RegisterConcrete(int classID, int baseID)
{
    RegisterEngineClassByID(baseID);
    const EngineClassInfo* info = FindEngineClassInfo(classID);
    RegisterClass(classID, baseID, info->name, sizeof(T), &NewObjectForFactory<T>, false);
}

// Builds entries such as "A:OnTransformChanged:32"; the last part appears when the message carries
// an integer.
void Record(void* receiver, int messageID, MessageArgs& args)
{
    Object* object = static_cast<Object*>(receiver);
    std::string entry = std::string(object->GetName()) + ":" + GetMessageHandler()->GetMessageName(messageID);
    if (args.parameterType == kMessageParamInt)
        entry.append(":").append(std::to_string(args.data));
    SceneMessageLog().push_back(entry);
}

void RegisterRecordingHandlers()
{
    // The observer class is left out here, so a change mask in the log always comes from a
    // listener.
    RegisterMessageCallback(kListenerClassID, kOnTransformChanged, &Record, kMessageParamInt);
    for (int classID : {(int)kListenerClassID, (int)kObserverClassID})
    {
        RegisterMessageCallback(classID, kOnBeforeTransformParentChanged, &Record, 0);
        RegisterMessageCallback(classID, kOnTransformParentChanged, &Record, 0);
        RegisterMessageCallback(classID, kOnTransformChildrenChanged, &Record, 0);
    }
}
}

void InitializeSceneTestEnvironment()
{
    EngineOptions options;
    options.registerStandInClasses = []() {
        RegisterConcrete<TransformListener>(kListenerClassID, 25);
        RegisterConcrete<HierarchyObserver>(kObserverClassID, 2);
        RegisterConcrete<TestBehaviour>(kTestBehaviourClassID, 8);
        RegisterConcrete<TestRectTransform>(kRectTransformClassID, 4);
    };
    options.beforePostInitialize = &RegisterRecordingHandlers;
    ASSERT_TRUE(InitializeEngine(options));
}

GameObject* MakeSceneObject(const char* name, Transform* parent, const std::vector<int>& components, bool active)
{
    GameObject* go = static_cast<GameObject*>(ProduceObject(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name);
    Transform* transform = static_cast<Transform*>(ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    // Attached before the others, so the transform is component 0, which tests that swap it rely
    // on.
    go->AttachComponent(*transform);
    for (int classID : components)
    {
        Component* component = static_cast<Component*>(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault));
        component->Reset();
        go->AttachComponent(*component);
    }
    if (parent != nullptr)
        transform->SetParent(parent, kLocalPositionStays);
    // Activation comes last, when the components and the parent are in place.
    if (active)
        go->Activate();
    return go;
}

Transform& TransformOf(GameObject* gameObject) { return *static_cast<Transform*>(gameObject->QueryTransform()); }

void DestroySceneObject(GameObject* gameObject)
{
    Transform& transform = TransformOf(gameObject);
    while (transform.GetChildrenCount() > 0)
    {
        Transform* child = transform.GetChild(transform.GetChildrenCount() - 1);
        // The entry leaves the list before the recursion, so the loop ends even when an entry
        // resolves to null.
        transform.RemoveChildAtRaw(transform.GetChildrenCount() - 1);
        if (child != nullptr)
            DestroySceneObject(child->GetGameObjectPtr());
    }
    if (Transform* parent = transform.GetParent())
        parent->EraseChild(&transform);
    // The transform is component 0 and dies in the first pass, so the reference above must not be
    // used from here on.
    while (gameObject->GetComponentCount() > 0)
    {
        Component* component = gameObject->GetComponentAtIndex(0);
        gameObject->EditComponentContainer().erase(gameObject->EditComponentContainer().begin());
        DestroyObject(component);
    }
    DestroyObject(gameObject);
}
