// libFuzzer entry for the occlusion data's reads.
#include "tests/Runtime/Camera/OcclusionFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzOcclusionInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzOcclusionOneInput(data, size);
    return 0;
}
