// The particle system's and its renderer's serialized reads under arbitrary
// bytes: shared by the libFuzzer target and the bounded run in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Starts the camera test engine with the particles module, builds the scene the
// inputs are used in (a game object, a camera, a recording device) and silences
// the console.
void FuzzParticlesInitialize();
// Takes the scene down again, so that later tests of the process do not meet it.
void FuzzParticlesShutdown();
// The first byte picks the class (system or renderer); the rest is read into a
// real object, which is then simulated or drawn, written back and destroyed.
void FuzzParticlesOneInput(const uint8_t* data, size_t size);
// The selector byte followed by the binary form of a busy system and of a renderer.
std::vector<std::vector<uint8_t>> ParticleFuzzSeeds();
