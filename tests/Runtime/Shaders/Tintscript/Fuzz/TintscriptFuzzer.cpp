// libFuzzer target: any text as shader source.
#include <cstddef>
#include <cstdint>
#include "tests/Runtime/Shaders/Tintscript/Fuzz/TintscriptFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTintscriptInitialize();
    FuzzTintscriptOneInput(data, size);
    return 0;
}
