// Calls of a method by name on the script components of a game object, of its
// descendants or of its ancestors, with zero or one argument.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

class GameObject;

// True when at least one script component received the call.
bool SendMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
// The game object, then each child's whole subtree in child order.
bool BroadcastMessageToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
// The game object, then each ancestor up to the root.
bool SendMessageUpwardsFromGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
