// Script-facing object helpers: the equality behind the managed engine-object
// operators, game-object creation and component adding from scripts.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

class GameObject;

// Whether the managed engine object stands for a live (or loadable) native object.
bool IsScriptingObjectAlive(ScriptingObjectPtr wrapper);
// Equality as scripts see it: a destroyed object equals null.
bool CompareBaseObjects(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs);
// A game object with a Transform; a null name becomes "New Game Object".
GameObject* CreateDefaultGameObject(const char* name);
// The managed wrapper of the new component, or null (the reason is logged).
ScriptingObjectPtr AddComponentByName(GameObject* gameObject, const char* className);
ScriptingObjectPtr AddComponentByScriptType(GameObject* gameObject, ScriptingObjectPtr scriptType);
