// Messages by name to game objects: which components receive them, in which
// order, and when a walk stops because a receiver destroyed something.
#include "Runtime/Mono/GameObjectMessages.h"

#include <vector>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache/MonoScriptCache.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/Transform.h"

namespace
{
Transform* TransformOf(GameObject& gameObject)
{
    Component* transform = gameObject.QueryTransform();
    return transform != nullptr && IsDerivedFromClassID(transform->GetClassID(), kClassTransform)
               ? static_cast<Transform*>(transform)
               : nullptr;
}

GameObject* LiveGameObject(InstanceID id) { return CheckedObjectCast<GameObject>(FindObjectByInstanceID(id)); }
}

bool SendMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActive() || gameObject.GetComponentCount() == 0)
        return false;
    const InstanceID id = gameObject.GetInstanceID();
    bool received = false;
    // By position, read afresh at every step: components added behind the cursor are visited.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = AsMonoBehaviour(gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        const MessageReceiver* receiver = behaviour->FindMessageReceiver(name);
        if (receiver == nullptr || receiver->method.IsNull())
            continue;
        behaviour->InvokeMessageReceiver(*receiver, argument);
        if (FindObjectByInstanceID(id) == nullptr)
            return true;
        received = true;
    }
    return received;
}

bool BroadcastMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    const InstanceID id = gameObject.GetInstanceID();
    bool received = SendMessageToGameObject(gameObject, name, argument);
    GameObject* self = LiveGameObject(id);
    Transform* transform = self != nullptr ? TransformOf(*self) : nullptr;
    if (transform == nullptr)
        return received;
    // Children added during the walk are not visited; destroyed ones are skipped.
    std::vector<InstanceID> children;
    children.reserve(transform->GetChildrenCount());
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            children.push_back(child->GetGameObjectInstanceID());
    for (InstanceID childID : children)
        if (GameObject* child = LiveGameObject(childID))
            received |= BroadcastMessageToGameObject(*child, name, argument);
    return received;
}

bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    bool received = SendMessageToGameObject(gameObject, name, argument);
    // Each step reads the parent of the transform just visited, and stops at a
    // game object or transform that a receiver destroyed.
    InstanceID transformID = 0;
    if (GameObject* self = LiveGameObject(gameObject.GetInstanceID()))
        if (Transform* transform = TransformOf(*self))
            transformID = transform->GetInstanceID();
    while (transformID != 0)
    {
        Transform* transform = CheckedObjectCast<Transform>(FindObjectByInstanceID(transformID));
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        if (parent == nullptr)
            break;
        transformID = parent->GetInstanceID();
        GameObject* parentObject = parent->GetGameObjectPtr();
        if (parentObject == nullptr)
            break;
        received |= SendMessageToGameObject(*parentObject, name, argument);
    }
    return received;
}
