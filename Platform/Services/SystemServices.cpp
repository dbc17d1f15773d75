// Environment-backed stand-ins for the language list, reachability, the
// capture-permission prompts and the URL opener.
#include "Platform/Services/SystemServices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <thread>

extern char** environ;

namespace
{
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool NamesLanguage(const std::string& value)
{
    return !value.empty() && value != "C" && value != "POSIX" && value.compare(0, 2, "C.") != 0;
}
}

std::string GetFirstPreferredLanguage()
{
    const std::string list = Environment("LANGUAGE");
    const std::string first = list.substr(0, list.find(':'));
    if (NamesLanguage(first))
        return first;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const std::string value = Environment(name);
        if (!value.empty())
            return NamesLanguage(value) ? value : std::string();
    }
    return std::string();
}

bool GetInternetReachabilityFlags(uint32_t& flags)
{
    const std::string setting = Environment("NORVA_REACHABILITY");
    if (setting == "unknown")
        return false;
    if (setting == "none")
        flags = 0;
    else if (setting == "carrier")
        flags = kReachabilityReachable | kReachabilityCellular;
    else
        flags = kReachabilityReachable;
    return true;
}

void RequestCaptureAccess(int kind, CaptureAccessAnswer answer, void* userData)
{
    const char* setting = std::getenv("NORVA_CAPTURE_ACCESS");
    bool granted = true;
    if (setting != nullptr)
    {
        const std::string list = std::string(",") + setting + ",";
        granted = list.find(kind == 1 ? ",camera," : ",microphone,") != std::string::npos;
    }
    answer(userData, granted);
}

int OpenURLWithSystem(const std::string& url, bool waitForExit)
{
    // A leading dash would reach the opener as one of its options.
    if (url.empty() || url[0] == '-')
        return -1;
    std::string opener = Environment("NORVA_URL_OPENER");
    if (opener.empty())
        opener = "xdg-open";
    char* argv[] = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = -1;
    if (posix_spawnp(&child, opener.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    if (waitForExit)
    {
        int status = 0;
        waitpid(child, &status, 0);
    }
    else
    {
        std::thread([child] {
            int status = 0;
            waitpid(child, &status, 0);
        }).detach();
    }
    return child;
}

void WriteSystemLogV(const char* format, va_list args)
{
    const char* path = std::getenv("NORVA_SYSTEM_LOG");
    if (path == nullptr || *path == '\0')
    {
        vsyslog(LOG_USER | LOG_INFO, format, args);
        return;
    }
    if (FILE* log = std::fopen(path, "a"))
    {
        std::vfprintf(log, format, args);
        std::fclose(log);
    }
}
