// The engine's custom animation bindings (blend shapes, renderer material slots,
// material properties, sprites, script enabled flags) in the generic binding cache.
#pragma once

#include "Runtime/Animation/GenericBindingCache.h"

// The two bindings every renderer has: material slots and material properties.
void RegisterRendererAnimationBindings(GenericBindingCache& cache);
void CleanupRendererAnimationBindings();

// All of them, the renderers' included.
void RegisterEngineAnimationBindings(GenericBindingCache& cache);
void CleanupEngineAnimationBindings();
