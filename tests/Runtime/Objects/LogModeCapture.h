// Collects every LogString call (message and mode) while a test runs; the
// messages are not printed further than the reporter's own console output.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"

struct LoggedEntry
{
    std::string message;
    int mode;
    int line;
};

class LogModeCapture
{
public:
    LogModeCapture() { Store().clear(); SetLogPreprocessCallback(&Collect); }
    ~LogModeCapture() { SetLogPreprocessCallback(nullptr); }
    LogModeCapture(const LogModeCapture&) = delete;
    LogModeCapture& operator=(const LogModeCapture&) = delete;

    const std::vector<LoggedEntry>& Entries() const { return Store(); }
    size_t Count() const { return Store().size(); }
    void Clear() { Store().clear(); }

private:
    static std::vector<LoggedEntry>& Store()
    {
        static std::vector<LoggedEntry> s_Entries;
        return s_Entries;
    }
    static void Collect(const std::string& message, std::string&, std::string&, int, std::string&, int& line, int mode, int)
    {
        Store().push_back(LoggedEntry{message, mode, line});
    }
};
