// Any bytes as the field block of a script component: the first byte picks the
// fixture class, the rest follows the component's own fields. Shared by the
// libFuzzer target and the seeded-mutation test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Starts the field fixture world (unless the folder is null: already started)
// and makes the target objects, once.
void FuzzScriptFieldsInitialize(const char* managedDir);
void FuzzScriptFieldsOneInput(const uint8_t* data, size_t size);
// A valid input per fixture class: the selector byte and the class's current field block.
std::vector<std::vector<uint8_t>> ScriptFieldFuzzSeeds();
