// Small pieces the binding files share: the table entry macro of an internal call.
#pragma once

#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"

// Entered raw: a binding that may raise or create managed objects must be.
#define NORVA_BINDING(managed, native) { managed, reinterpret_cast<const void*>(&native), true }

// The tag number of a name; an unknown name raises NorvaException "Tag: %s is not defined!".
int TagFromNameOrRaise(ICallString name);
