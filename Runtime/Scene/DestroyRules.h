// The destroy rules: the one high-level destroy entry point with its refusals,
// the dependency check for removing a component, the bottom-up teardown of a
// game-object hierarchy, delayed destruction, and deletion under the lock.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Objects/Object.h"

class Component;
class GameObject;
class Object;

// Applies the rules, then destroys; null does nothing. Refusals are logged (mode 1).
void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck);
// Queues DestroyObjectHighLevel on the object after the delay (delayed-call mode 3).
void DestroyObjectDelayed(Object* object, float delay);
// The script destroy: outside play mode it only logs. With a time of 0 or less the object's
// behaviours (a game object's and its direct children's) are disabled at once; the
// destruction itself is queued for a later delayed-call pass either way.
void DestroyFromScript(InstanceID id, float time);
// The script's unload of one asset: deleted at once, without the destroy rules. Game objects,
// components and managers are refused with a logged error.
void UnloadAssetFromScript(Object* object);
// Whether the component may leave its game object; on refusal the text holds the reason.
bool CanRemoveComponent(Component& component, std::string* error);
// Deactivates, sends the destroy messages, detaches and deletes a hierarchy bottom up.
void DestroyGameObjectHierarchy(GameObject& root);
