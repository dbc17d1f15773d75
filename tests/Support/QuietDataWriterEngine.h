// Starts the data writer's engine once per process with the log silenced, for
// fuzz entries that feed it thousands of bad inputs.
#pragma once

#include <cstdarg>
#include <cstdlib>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "tools/DataWriter/DataWriter.h"

inline void StartQuietDataWriterEngine()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    SetConsolePrintHook([](LogType, const char*, va_list) { return 0; });
    SetLogPreprocessCallback([](const std::string&, std::string&, std::string&, int, std::string&, int&, LogMode, int) {});
    // The engine start-up with every module the program links, plus the writer's samples.
    if (!InitializeDataWriterEngine())
        abort();
}
