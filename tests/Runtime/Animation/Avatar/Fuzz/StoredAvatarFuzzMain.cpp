// libFuzzer entry of the avatar's stored form.
#include "tests/Runtime/Animation/Avatar/Fuzz/StoredAvatarFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStoredAvatarInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredAvatarOneInput(data, size);
    return 0;
}
