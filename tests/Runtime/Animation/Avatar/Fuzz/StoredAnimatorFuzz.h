// Any bytes as an Animator's stored form: shared by the libFuzzer target and
// the bounded run in the avatar tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Starts the engine (once per process) and makes the scene the seeds refer to:
// the synthetic humanoid with its human avatar and a one-state controller, and
// an Animator on it stored with and without its transform hierarchy; the
// engine's log is silenced.
void FuzzStoredAnimatorInitialize();
// An input whose first byte is even is patches over the stored humanoid
// Animator (three bytes each: a little-endian offset into it and the byte to
// put there; two bytes left over cut it at that offset); an odd first byte
// takes the rest as the stored form itself. A new Animator reads it, is
// awoken, advanced, recorded and played back, asked for its goals and its
// skinned bones, written back and destroyed.
void FuzzStoredAnimatorOneInput(const uint8_t* data, size_t size);
std::vector<std::vector<uint8_t>> StoredAnimatorFuzzSeeds();
