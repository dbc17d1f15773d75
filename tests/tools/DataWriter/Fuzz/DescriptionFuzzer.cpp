// libFuzzer target: any text as a data-folder description of the real engine classes.
#include <cstddef>
#include <cstdint>
#include "tests/tools/DataWriter/Fuzz/DescriptionFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzDescriptionInitialize();
    FuzzDescriptionOneInput(data, size);
    return 0;
}
