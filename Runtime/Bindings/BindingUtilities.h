// Small pieces the binding files share: tag lookups and the owners of managed objects.
#pragma once

#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

class GameObject;

// The tag number of a name; an unknown name raises NorvaException "Tag: %s is not defined!".
int TagFromNameOrRaise(ICallString name);

// The game object behind a managed GameObject; a destroyed or unbound one raises
// NullReferenceException.
GameObject& GameObjectOrRaise(ScriptingObjectPtr self);
// The owner of a managed Component; a component without one raises NorvaException
// "The component is not attached to any game object!".
GameObject& GetComponentGameObjectOrRaise(ScriptingObjectPtr self);
