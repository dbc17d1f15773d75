// libFuzzer entry for the input manager's serialized read.
#include "tests/Runtime/Input/InputManagerFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInputManagerInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputManagerOneInput(data, size);
    return 0;
}
