// Any bytes as a serialized file of the real engine classes: shared by the libFuzzer
// target and the seeded mutation run of every build.
#pragma once

#include <cstddef>
#include <cstdint>

// The engine start-up with every module linked (game objects, components, transforms,
// text assets, the managers: each registered class with a factory can be produced) and
// the writer's sample classes; silences the log. With a folder of built assemblies
// (NORVA_FUZZ_MANAGED in the environment, or the build's) the script runtime starts too.
// Once per process.
void FuzzSerializedFileInitialize();
// Opens the bytes as a file in memory, loads its objects (at most 64) as the main thread
// does, then destroys them as the player does (game objects through the destroy rules)
// and starts a fresh persistent manager. Returns the number of objects that were loaded.
size_t FuzzSerializedFileOneInput(const uint8_t* data, size_t size);
