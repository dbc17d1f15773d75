// Environment-backed stand-ins for the language list, reachability and the
// capture-permission prompts.
#include "Platform/Services/SystemServices.h"

#include <cstdlib>
#include <cstring>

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
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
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
