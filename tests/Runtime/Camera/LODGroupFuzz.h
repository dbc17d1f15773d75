// The LOD group's and the renderer's serialized reads under arbitrary bytes:
// shared by the libFuzzer target and the bounded run in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Starts the camera test engine, builds the scene the inputs refer to and silences the console.
void FuzzLODGroupInitialize();
// Destroys the scene again, so that later tests of the process do not meet it.
void FuzzLODGroupShutdown();
// The first byte picks the class (LOD group or mesh renderer); the rest is read into
// a real object, which is then awoken, used, written back and destroyed.
void FuzzLODGroupOneInput(const uint8_t* data, size_t size);
// The selector byte followed by the binary form of an object of the scene, per class.
std::vector<std::vector<uint8_t>> LODGroupFuzzSeeds();
