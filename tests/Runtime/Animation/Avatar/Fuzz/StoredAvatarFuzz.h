// Any bytes as an avatar's stored form: shared by the libFuzzer target and the
// bounded run in the avatar tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Starts the engine (once per process, as the avatar tests start it) and stores the synthetic humanoid's avatar, the
// base the patching inputs change; the engine's log is silenced.
void FuzzStoredAvatarInitialize();
// An input whose first byte is even is patches over the stored humanoid
// (three bytes each: a little-endian offset into it and the byte to put there;
// two bytes left over cut it at that offset), so that every run reaches the
// human records; an odd first byte takes the rest as the stored form itself.
// The avatar read is awoken; if it is valid it must pass the constant check,
// answer every query and carry a human pose through the animator's human
// steps. Then it is written back and destroyed.
void FuzzStoredAvatarOneInput(const uint8_t* data, size_t size);
// The stored humanoid behind a patching selector, and the stored generic and
// default avatars behind a whole-form selector.
std::vector<std::vector<uint8_t>> StoredAvatarFuzzSeeds();
