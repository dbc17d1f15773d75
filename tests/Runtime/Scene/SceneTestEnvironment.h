// The engine set-up of the scene tests: the class list with the real Transform,
// Behaviour and DelayedCallManager, components that record the transform
// messages they receive, a test behaviour, and helpers that build game objects.
#pragma once

#include <functional>
#include <string>
#include <vector>
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/Transform.h"

// What the recording components received, in order: "<game object>:<message>[:<mask>]".
std::vector<std::string>& SceneMessageLog();

enum SceneTestClassIDs
{
    kListenerClassID = 23, // handles "OnTransformChanged" and the hierarchy messages
    kObserverClassID = 33, // handles the hierarchy messages only
    kTestBehaviourClassID = 114,
    kRectTransformClassID = 224,
};

// Stands in for the canvas module's rect transform: only its class ID differs.
class TestRectTransform : public Transform
{
public:
    TestRectTransform(MemLabelId label, ObjectCreationMode mode)
        : Transform(label, mode)
    {
    }
    int QueryClassID() const override { return kRectTransformClassID; }
    static int GetClassIDStatic() { return kRectTransformClassID; }
};

// Records the transform messages its class registered for.
template<int kClassID>
class RecordingSceneComponent : public Component
{
public:
    RecordingSceneComponent(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }
    int QueryClassID() const override { return kClassID; }
    static int GetClassIDStatic() { return kClassID; }
};
typedef RecordingSceneComponent<kListenerClassID> TransformListener;
typedef RecordingSceneComponent<kObserverClassID> HierarchyObserver;

// A behaviour that joins the manager it is given, at its queue index, and runs
// a hook on each call.
class TestBehaviour : public Behaviour
{
public:
    TestBehaviour(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode)
        , node(this)
    {
    }
    int QueryClassID() const override { return kTestBehaviourClassID; }
    static int GetClassIDStatic() { return kTestBehaviourClassID; }

    void Update() override { Record("update"); }
    void FixedUpdate() override { Record("fixed"); }
    void LateUpdate() override { Record("late"); }
    void AddToManager() override
    {
        addCount++;
        if (manager != nullptr)
            manager->AddBehaviour(node, queueIndex);
    }
    void RemoveFromManager() override
    {
        removeCount++;
        BaseBehaviourManager::RemoveBehaviour(node);
        if (onRemove)
            onRemove(*this);
    }

    BehaviourListNode node;
    BaseBehaviourManager* manager = nullptr;
    int queueIndex = 0;
    int addCount = 0;
    int removeCount = 0;
    std::string label;
    std::vector<std::string>* calls = nullptr;
    std::function<void(TestBehaviour&)> onCall;
    std::function<void(TestBehaviour&)> onRemove;

private:
    void Record(const char* phase)
    {
        if (calls != nullptr)
            calls->push_back(label + ":" + phase);
        if (onCall)
            onCall(*this);
    }
};

void InitializeSceneTestEnvironment();

// An active (unless told otherwise) game object with a reset transform and the given
// component classes, below parent when one is given (keeping its local values).
GameObject* MakeSceneObject(const char* name, Transform* parent = nullptr, const std::vector<int>& components = {},
                            bool active = true);
Transform& TransformOf(GameObject* gameObject);
// Destroys the game object, its components and all its descendants, bottom up.
void DestroySceneObject(GameObject* gameObject);
