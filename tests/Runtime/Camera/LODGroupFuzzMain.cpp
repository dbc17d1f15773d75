// libFuzzer entry for the LOD group's and the renderer's serialized reads.
#include "tests/Runtime/Camera/LODGroupFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzLODGroupInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLODGroupOneInput(data, size);
    return 0;
}
