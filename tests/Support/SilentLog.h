// Silences the engine's log for fuzz entries that feed it thousands of bad
// inputs: no console prints, no log entries.
#pragma once

#include <cstdarg>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"

inline void SilenceEngineLog()
{
    SetConsolePrintHook([](LogType, const char*, va_list) { return 0; });
    SetLogPreprocessCallback([](const std::string&, std::string&, std::string&, int, std::string&, int&, LogMode, int) {});
}
