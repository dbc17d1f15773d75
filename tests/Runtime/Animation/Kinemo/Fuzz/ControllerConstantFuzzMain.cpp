// libFuzzer entry of the controller constant check and its stepping.
#include "tests/Runtime/Animation/Kinemo/Fuzz/ControllerConstantFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzControllerConstantOneInput(data, size);
    return 0;
}
