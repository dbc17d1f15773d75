// The destroy rules: the one high-level destroy entry point with its refusals,
// the dependency check for removing a component, the bottom-up teardown of a
// game-object hierarchy, delayed destruction, and deletion under the lock.
#pragma once

#include <string>
#include <vector>

class Component;
class GameObject;
class Object;

// Applies the rules, then destroys; null does nothing. Refusals are logged (mode 1).
void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck);
// Queues DestroyObjectHighLevel on the object after the delay (delayed-call mode 3).
void DestroyObjectDelayed(Object* object, float delay);
// Whether the component may leave its game object; on refusal the text holds the reason.
bool CanRemoveComponent(Component& component, std::string* error);
// Deactivates, sends the destroy messages, detaches and deletes a hierarchy bottom up.
void DestroyGameObjectHierarchy(GameObject& root);
// Unregisters and deletes each non-null object in order, under the object-creation lock.
void DeleteObjectsUnderLock(const std::vector<Object*>& objects);
