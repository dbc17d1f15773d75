// libFuzzer entry for the particle system's and its renderer's serialized reads.
#include "tests/Runtime/Particles/ParticleFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzParticlesInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzParticlesOneInput(data, size);
    return 0;
}
