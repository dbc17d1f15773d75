// libFuzzer target: any bytes as a serialized file of the real engine classes.
#include <cstddef>
#include <cstdint>
#include "tests/Runtime/Serialization/Fuzz/SerializedFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSerializedFileInitialize();
    FuzzSerializedFileOneInput(data, size);
    return 0;
}
