// Collects what the log reporter hands to the script callback while a test runs.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"

// Records log messages while a LogCapture object lives: the constructor empties the list and
// installs Collect as script callback, and the destructor removes it. The list is static and
// shared, so captures must not overlap.
struct CapturedLog
{
    std::string message;
    LogType type;
};

class LogCapture
{
public:
    LogCapture() { Entries().clear(); SetScriptLogCallback(&Collect, true); }
    ~LogCapture() { SetScriptLogCallback(nullptr, false); }

    const std::vector<CapturedLog>& Logs() const { return Entries(); }
    size_t Count() const { return Entries().size(); }

private:
    // Static because Collect is a plain function pointer with no object to write to.
    static std::vector<CapturedLog>& Entries()
    {
        static std::vector<CapturedLog> s_Entries;
        return s_Entries;
    }
    static void Collect(const char* message, const char*, LogType type)
    {
        // A null message is stored as empty text, since a std::string can't be built from null.
        Entries().push_back(CapturedLog{ message ? message : "", type });
    }
};
