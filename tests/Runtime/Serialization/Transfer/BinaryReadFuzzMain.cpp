// libFuzzer entry for the binary read visitor.
#include "tests/Runtime/Serialization/Transfer/BinaryReadFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBinaryReadInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBinaryReadOneInput(data, size);
    return 0;
}
