// libFuzzer entry of the Animator's stored form.
#include "tests/Runtime/Animation/Avatar/Fuzz/StoredAnimatorFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStoredAnimatorInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredAnimatorOneInput(data, size);
    return 0;
}
