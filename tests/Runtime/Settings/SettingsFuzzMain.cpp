// libFuzzer entry for the settings managers' serialized reads.
#include "tests/Runtime/Settings/SettingsFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSettingsInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSettingsOneInput(data, size);
    return 0;
}
