// libFuzzer entry for the light probes' serialized read.
#include "tests/Runtime/Camera/LightProbesFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzLightProbesInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzLightProbesOneInput(data, size);
    return 0;
}
