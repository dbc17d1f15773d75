// Small pieces the binding files share: the table entry macro of an internal call.
#pragma once

#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

class GameObject;

// Entered raw: a binding that may raise or create managed objects must be.
#define NORVA_BINDING(managed, native)                        \
    {                                                         \
        managed, reinterpret_cast<const void*>(&native), true \
    }

// The tag number of a name; an unknown name raises NorvaException "Tag: %s is not defined!".
int TagFromNameOrRaise(ICallString name);

// The game object behind a managed GameObject; a destroyed or unbound one raises
// NullReferenceException.
GameObject& GameObjectOrRaise(ScriptingObjectPtr self);
// The owner of a managed Component; a component without one raises NorvaException
// "The component is not attached to any game object!".
GameObject& GetComponentGameObjectOrRaise(ScriptingObjectPtr self);
