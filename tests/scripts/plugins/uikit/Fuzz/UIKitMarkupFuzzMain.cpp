// libFuzzer entry for the UI kit's markup and text layout: a broken rule or a
// managed exception ends the run.
#include <cstdio>
#include <cstdlib>
#include "tests/scripts/plugins/uikit/Fuzz/UIKitMarkupFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzUIKitMarkupInitialize(NORVA_SCRIPT_FIXTURES_DIR, NORVA_PLUGINS_DLL, NORVA_UIKIT_TEST_DLL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string broken = FuzzUIKitMarkupOneInput(data, size);
    if (!broken.empty())
    {
        std::fprintf(stderr, "UI kit markup: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
