// libFuzzer target: any bytes as a rich text laid out with markup.
#include <cstddef>
#include <cstdint>
#include "tests/Runtime/IMGUI/Fuzz/TextMarkupFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTextMarkupInitialize();
    FuzzTextMarkupOneInput(data, size);
    return 0;
}
