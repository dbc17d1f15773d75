// A TerrainData's stored form under arbitrary bytes: shared by the libFuzzer
// target and the bounded seeded run of the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Starts the engine and silences its log.
void FuzzTerrainDataInitialize();
// The binary form of a small real asset: heights, two splat layers, trees of
// one kind and two detail prototypes with counts in two patches.
std::vector<uint8_t> TerrainDataFuzzSeed();
// Reads the bytes into a real TerrainData as a load does, awakes and checks it,
// then samples, writes, partitions and walks all four databases; false when a
// loaded asset is left with inconsistent sizes.
bool LoadAndUseTerrainData(const std::vector<uint8_t>& bytes);
// The first byte picks the form: even, the rest is the stored form itself;
// odd, the rest patches the seed (see tests/Support/BytePatches.h).
void FuzzTerrainDataOneInput(const uint8_t* data, size_t size);
