// Collects what the log reporter prints while a test runs, instead of writing it to standard output.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"

class ConsoleCapture
{
public:
    ConsoleCapture() { SetConsolePrintHook(&Hook); Lines().clear(); }
    ~ConsoleCapture() { SetConsolePrintHook(nullptr); }

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(Guard());
        std::vector<std::string> lines;
        lines.swap(Lines());
        return lines;
    }

    // True when some captured block starts with the message.
    bool Saw(const std::string& message)
    {
        std::lock_guard<std::mutex> lock(Guard());
        for (const std::string& line : Lines())
            if (line.rfind(message, 0) == 0)
                return true;
        return false;
    }

private:
    static std::vector<std::string>& Lines() { static std::vector<std::string> lines; return lines; }
    static std::mutex& Guard() { static std::mutex mutex; return mutex; }

    static int Hook(LogType type, const char* format, va_list args)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(Guard());
        Lines().push_back(buffer);
        return 0;
    }
};
