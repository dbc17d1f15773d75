// The internal calls of the managed ParticleSystemRenderer.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetParticleSystemRendererInternalCalls();
