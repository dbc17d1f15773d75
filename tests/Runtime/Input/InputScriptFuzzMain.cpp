// libFuzzer entry for scripted input (--input).
#include "tests/Runtime/Input/InputScriptFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputScriptOneInput(data, size);
    return 0;
}
