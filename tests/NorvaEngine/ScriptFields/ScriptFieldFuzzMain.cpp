// libFuzzer entry for the script component field block.
#include "tests/NorvaEngine/ScriptFields/ScriptFieldFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScriptFieldsInitialize(NORVA_SCRIPT_FIELDS_MANAGED_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzScriptFieldsOneInput(data, size);
    return 0;
}
