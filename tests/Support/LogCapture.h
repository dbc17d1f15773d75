// Test support: while a LogCapture lives, every log entry (message, mode, file,
// line, context, log type) and every console print is kept instead of printed.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"

struct CapturedLogEntry
{
    std::string message;
    LogMode mode{}; // LogString's mode word; none for an entry dispatched without it
    std::string file;
    int line = 0;
    int context = 0;            // instance ID of the object concerned
    LogType type = kLogTypeLog; // as the script log callback got it
    std::string stackTrace;     // as the script log callback got it
};

// One at a time: it owns the reporter's preprocess hook, script log callback (on
// any thread) and console print hook while it lives. Reads are safe while other
// threads log. With NORVA_TEST_VERBOSE set the console is printed as well.
class LogCapture
{
public:
    LogCapture()
    {
        Clear();
        Shared().echo = std::getenv("NORVA_TEST_VERBOSE") != nullptr;
        SetLogPreprocessCallback(&AddEntry);
        SetScriptLogCallback(&CompleteEntry, true);
        SetConsolePrintHook(&AddPrint);
    }
    ~LogCapture()
    {
        SetLogPreprocessCallback(nullptr);
        SetScriptLogCallback(nullptr, false);
        SetConsolePrintHook(nullptr);
    }
    // Takes the script log callback back from code under test that replaced it.
    void ReinstallScriptCallback() { SetScriptLogCallback(&CompleteEntry, true); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLogEntry> Entries() const
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        return Shared().entries;
    }
    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        return Shared().entries.size();
    }
    // True when some entry's message contains the text.
    bool Contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        for (const CapturedLogEntry& entry : Shared().entries)
            if (entry.message.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Each console print as one string (a log entry's whole block is one print).
    std::vector<std::string> Prints() const
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        return PrintTexts();
    }
    // The prints so far, forgotten as they are returned.
    std::vector<std::string> TakePrints()
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        std::vector<std::string> prints = PrintTexts();
        Shared().prints.clear();
        return prints;
    }
    // True when some print starts with the text.
    bool Printed(const std::string& prefix) const
    {
        for (const std::string& print : Prints())
            if (print.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // Every print, joined.
    std::string Console() const
    {
        std::string text;
        for (const std::string& print : Prints())
            text += print;
        return text;
    }
    // The prints of one type joined (kLogTypePlain: PrintConsole's, without the log's blocks).
    std::string Console(LogType type) const
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        std::string text;
        for (const ConsolePrint& print : Shared().prints)
            if (print.type == type)
                text += print.text;
        return text;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        Shared().entries.clear();
        Shared().prints.clear();
    }

private:
    struct ConsolePrint
    {
        LogType type;
        std::string text;
    };
    struct State
    {
        std::mutex mutex;
        std::vector<CapturedLogEntry> entries;
        std::vector<ConsolePrint> prints;
        bool echo = false;
    };
    // Process-wide, so that a thread still logging as a capture ends writes to live storage.
    static State& Shared()
    {
        static State s_State;
        return s_State;
    }
    // Callers hold the mutex.
    static std::vector<std::string> PrintTexts()
    {
        std::vector<std::string> texts;
        for (const ConsolePrint& print : Shared().prints)
            texts.push_back(print.text);
        return texts;
    }

    // LogString calls the preprocess hook and then, on the same thread, the script
    // callback: the entry is added by the first and completed by the second. An entry
    // dispatched without LogString reaches the callback only. The index is plain
    // data so that threads leave nothing to destroy.
    static inline thread_local size_t t_Pending = 0;
    static inline thread_local bool t_HasPending = false;

    static void AddEntry(const std::string& message, std::string&, std::string&, int, std::string& file, int& line, LogMode mode,
                         int context)
    {
        CapturedLogEntry entry;
        entry.message = message;
        entry.mode = mode;
        entry.file = file;
        entry.line = line;
        entry.context = context;
        std::lock_guard<std::mutex> lock(Shared().mutex);
        t_Pending = Shared().entries.size();
        t_HasPending = true;
        Shared().entries.push_back(entry);
    }

    static void CompleteEntry(const char* message, const char* stackTrace, LogType type)
    {
        const std::string text = message ? message : "";
        std::lock_guard<std::mutex> lock(Shared().mutex);
        std::vector<CapturedLogEntry>& entries = Shared().entries;
        CapturedLogEntry* entry = nullptr;
        if (t_HasPending && t_Pending < entries.size() && entries[t_Pending].message == text)
            entry = &entries[t_Pending];
        t_HasPending = false;
        if (entry == nullptr)
        {
            entries.push_back(CapturedLogEntry{});
            entry = &entries.back();
            entry->message = text;
        }
        entry->type = type;
        entry->stackTrace = stackTrace ? stackTrace : "";
    }

    static int AddPrint(LogType type, const char* format, va_list args)
    {
        va_list measure;
        va_copy(measure, args);
        const int length = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        std::string text(length > 0 ? size_t(length) : 0, '\0');
        if (length > 0)
            std::vsnprintf(text.data(), text.size() + 1, format, args);
        std::lock_guard<std::mutex> lock(Shared().mutex);
        Shared().prints.push_back(ConsolePrint{type, text});
        return Shared().echo ? 1 : 0;
    }
};
