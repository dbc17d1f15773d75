// The light probes' serialized read under arbitrary bytes: shared by the
// libFuzzer target and the bounded run in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Starts the camera test engine and silences the console.
void FuzzLightProbesInitialize();
// The bytes are read into a real LightProbes object, whose probes are then looked
// up at points taken from the input, whose coefficients are set, and which is
// written back and destroyed.
void FuzzLightProbesOneInput(const uint8_t* data, size_t size);
// The binary form of the reference probe set, whole and with its last cell cut off.
std::vector<std::vector<uint8_t>> LightProbesFuzzSeeds();
