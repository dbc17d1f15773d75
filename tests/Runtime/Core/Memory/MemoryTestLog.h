// Captures what the memory code reports: log entries (message, mode, line) and
// console prints, without printing them.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"

class MemoryTestLog
{
public:
    struct Entry
    {
        std::string message;
        std::string file;
        int line;
        int mode;
    };

    MemoryTestLog()
    {
        s_Current = this;
        SetLogPreprocessCallback(&Preprocess);
        SetConsolePrintHook(&Print);
    }
    ~MemoryTestLog()
    {
        SetLogPreprocessCallback(nullptr);
        SetConsolePrintHook(nullptr);
        s_Current = nullptr;
    }

    std::vector<Entry> entries;
    // Text printed with PrintConsole (plain prints, not the log's own console block).
    std::string console;

private:
    static void Preprocess(const std::string& message, std::string&, std::string&, int, std::string& file, int& line,
                           int mode, int)
    {
        s_Current->entries.push_back({message, file, line, mode});
    }

    static int Print(LogType type, const char* format, va_list args)
    {
        if (type == kLogTypePlain)
            s_Current->console += FormatStringV(format, args);
        return 0;
    }

    static inline MemoryTestLog* s_Current = nullptr;
};
