// libFuzzer entry of a TerrainData's stored form.
#include "tests/Runtime/Terrain/Fuzz/TerrainDataFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzTerrainDataInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTerrainDataOneInput(data, size);
    return 0;
}
