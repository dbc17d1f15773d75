// Any text as a data-folder description, read and filled through the real classes.
#include "tests/tools/DataWriter/Fuzz/DescriptionFuzz.h"

#include <cstdarg>
#include <cstdlib>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "tools/DataWriter/DataWriter.h"

namespace
{
    int Quiet(LogType, const char*, va_list) { return 0; }
    void Drop(const std::string&, std::string&, std::string&, int, std::string&, int&, LogMode, int) {}
}

void FuzzDescriptionInitialize()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    SetConsolePrintHook(&Quiet);
    SetLogPreprocessCallback(&Drop);
    if (!InitializeDataWriterEngine())
        abort();
}

bool FuzzDescriptionOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    return CheckDataDescription(std::string(reinterpret_cast<const char*>(data), size), error);
}
