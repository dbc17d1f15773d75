// The script-heap liveness walk: with the world stopped, marks what is reachable
// from the static fields of the loaded script classes (and from given roots) and
// reports the reached objects of one class to a callback in batches of up to 64.
#pragma once

#include "Runtime/Core/Scripting/ScriptingTypes.h"

struct HeapLivenessState;
typedef void (*HeapLivenessCallback)(ScriptingObjectPtr* objects, int count, void* userData);

// Stops every other thread under the collector's allocation lock. filter null
// reports every reached object; capacity sizes the arrays (at least 1000).
HeapLivenessState* heap_liveness_begin(ScriptingClassPtr filter, int capacity, HeapLivenessCallback callback, void* userData);
// Walks from the static fields of the loaded classes outside the core library.
void heap_liveness_from_statics(HeapLivenessState* state);
// Walks from one root; reports only objects this pass marked.
void heap_liveness_from_root(ScriptingObjectPtr root, HeapLivenessState* state);
// Clears every mark, restarts the world and frees the state.
void heap_liveness_end(HeapLivenessState* state);

struct ScriptHeapServices;
// Enters the walk as the object model's script-heap walk of unused-asset collection.
void AddHeapWalkScriptServices(ScriptHeapServices& heap);
