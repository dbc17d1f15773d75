// The settings managers' serialized reads under arbitrary bytes: shared by the
// libFuzzer target and the bounded run in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Starts the engine with the settings and time classes and silences the console.
void FuzzSettingsInitialize();
// The first byte picks the class (player, quality, build settings, time manager);
// the rest is read into a real object, which is then awoken, used and written back.
void FuzzSettingsOneInput(const uint8_t* data, size_t size);
// The class selector byte followed by a default object's binary form, per class.
std::vector<std::vector<uint8_t>> SettingsFuzzSeeds();
