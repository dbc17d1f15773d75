// The engine's custom animation bindings (blend shapes, renderer material slots,
// material properties, script enabled flags) in the generic binding cache.
#pragma once

#include "Runtime/Animation/GenericBindingCache.h"

void RegisterEngineAnimationBindings(GenericBindingCache& cache);
void CleanupEngineAnimationBindings();
