// "NorvaEngine.TextGenerator": the script generator's native half.
#pragma once

#include <span>
#include "Runtime/Objects/ModuleRegistry.h"

std::span<const InternalCallEntry> GetTextGeneratorInternalCalls();
// Checks the class-library list fields the list fillers write, once the engine assembly loads.
void InitializeTextGeneratorBindings();
// Native generators alive now (for tests of the release).
int GetLiveTextGeneratorCount();
