// "NorvaEngine.TextGenerator": the script generator's native half.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetTextGeneratorInternalCalls();
// Checks the class-library list fields the list fillers write, once the engine assembly loads.
void InitializeTextGeneratorBindings();
// Frees the generators that finalizers released off the main thread; main thread only.
void ReleaseQueuedTextGenerators();
// Native generators alive now, and those waiting for the main thread (for tests of the release).
int GetLiveTextGeneratorCount();
int GetQueuedTextGeneratorCount();
