// Any bytes as a level's occlusion data, over a real scene: shared by the
// libFuzzer target and the bounded run in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Starts the camera test engine, builds the two-room scene the baked tome
// describes (three renderers, a door portal, a camera) and silences the console.
void FuzzOcclusionInitialize();
// The bytes become the scene settings' tome (directly, and read through the
// settings' stored form); the scene rebuilds its static nodes and query and the
// camera culls with the door shut, open and on an inactive game object.
void FuzzOcclusionOneInput(const uint8_t* data, size_t size);
// Destroys the scene and the settings again (the tests' process goes on).
void FuzzOcclusionShutdown();
