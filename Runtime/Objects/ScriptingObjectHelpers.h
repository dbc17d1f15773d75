// Script-facing object helpers: the equality behind the managed engine-object
// operators, game-object creation and component adding from scripts. Managed
// objects are opaque pointers read through the script bridge's service slots.
#pragma once

class GameObject;
class Object;

// Whether the managed engine object stands for a live (or loadable) native object.
bool IsScriptingObjectAlive(void* wrapper);
// Equality as scripts see it: a destroyed object equals null.
bool CompareBaseObjects(void* lhs, void* rhs);
// A game object with a Transform; a null name becomes "New Game Object".
GameObject* CreateDefaultGameObject(const char* name);
// The managed wrapper of the new component, or null (the reason is logged).
void* AddComponentByName(GameObject* gameObject, const char* className);
void* AddComponentByScriptType(GameObject* gameObject, void* scriptType);
