// The engine classes the game-object tests run with: the whole class list, a
// small transform hierarchy standing in for the transform module, recording
// components under real component class IDs, and manager classes for every
// slot of the manager table. Built once per process.
#pragma once

#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Serialization/PersistentManager.h"

// What happened, in order: "<object name>:<event>".
inline std::vector<std::string>& EventLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// Records its activation events under its game object's name.
template<int kClassID>
class RecordingComponent : public Component
{
public:
    RecordingComponent(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    int QueryClassID() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Component::AwakeFromLoad(mode);
        EventLog().push_back(Owner() + ":awake" + std::to_string((int)mode));
        if (onAwake)
            onAwake(*this);
    }
    void Deactivate(int operation) override
    {
        EventLog().push_back(Owner() + ":deactivate" + std::to_string(operation));
        if (onDeactivate)
            onDeactivate(*this);
    }
    void WillDestroyComponent() override { EventLog().push_back(Owner() + ":willDestroy"); }
    uint32_t CalculateSupportedMessages() override { return supportedMessages; }
    void SupportedMessagesDidChange(uint32_t mask) override { EventLog().push_back(Owner() + ":mask" + std::to_string(mask)); }

    std::string Owner() const
    {
        GameObject* go = GetGameObjectPtr();
        return go != nullptr ? go->GetName() : "-";
    }

    uint32_t supportedMessages = 0;
    void (*onDeactivate)(Component&) = nullptr;
    void (*onAwake)(Component&) = nullptr;
};

// A transform: parent, ordered children and a local pose.
class TestTransformBase : public Component
{
public:
    TestTransformBase(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }

    Component* parent = nullptr;
    std::vector<Component*> children;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    Vector3f scale = Vector3f(1, 1, 1);
    bool handlesTransformChanged = false;
    int changeBits = 0;
    int scaleTypeUpdates = 0;
    float anchored[2] = {0, 0};
};

template<int kClassID>
class TestTransformT : public TestTransformBase
{
public:
    TestTransformT(MemLabelId label, ObjectCreationMode mode)
        : TestTransformBase(label, mode)
    {
    }
    int QueryClassID() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
};
typedef TestTransformT<4> TestTransform;
typedef TestTransformT<224> TestRectTransform;

inline TestTransformBase& AsTestTransform(Component* c) { return *static_cast<TestTransformBase*>(c); }

template<int kClassID>
class TestGlobalManager : public GlobalGameManager
{
public:
    TestGlobalManager(MemLabelId label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }
    int QueryClassID() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
    void TransferTypeTree(TypeTreeTransfer& transfer) override { GlobalGameManager::TransferTypeTree(transfer); }
};

template<int kClassID>
class TestLevelManager : public LevelGameManager
{
public:
    TestLevelManager(MemLabelId label, ObjectCreationMode mode)
        : LevelGameManager(label, mode)
    {
    }
    int QueryClassID() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
};

enum TestComponentClassIDs
{
    kCameraClassID = 20,       // base Behaviour
    kMeshRendererClassID = 23, // base Renderer
    kRendererClassID = 25,
    kMeshFilterClassID = 33,      // base Component
    kMonoBehaviourClassID = 114,  // base Behaviour
    kSpriteRendererClassID = 212, // base Renderer, registers nothing itself
};

// Message log of the test handlers: "<class>:<message>".
inline std::vector<std::string>& MessageLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

void RegisterStandardTestMessageHandlers();
void RebuildDispatchTable(void (*extraRegistrations)() = nullptr);
void InitializeGameObjectTestEnvironment();

// A game object named name with a transform and the given component classes, active or not.
GameObject* MakeGameObject(const char* name, const std::vector<int>& components, bool active = true);
// Destroys the game object's components and the game object (children untouched).
void DestroyGameObjectAndComponents(GameObject* go);
void SetParent(GameObject* child, GameObject* parent);
