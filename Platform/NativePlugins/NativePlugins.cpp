// The native plug-in commands of this platform. Commands that answer at once are
// served here; commands whose platform services this machine lacks are reported
// and otherwise ignored.
#include "Platform/NativePlugins/NativePlugins.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <nlohmann/json.hpp>
#include "Platform/NativePlugins/DeviceIdentifier.h"
#include "Platform/NativePlugins/NativeReplies.h"
#include "Platform/Services/SystemServices.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// The command's name, "" when the text is not a JSON object naming one.
std::string CommandName(const char* json, nlohmann::json& command)
{
    if (json == nullptr)
        return std::string();
    command = nlohmann::json::parse(json, nullptr, false);
    if (command.is_discarded() || !command.is_object())
        return std::string();
    const auto method = command.find("method");
    if (method == command.end() || !method->is_string())
        return std::string();
    return method->get<std::string>();
}

// "de_DE.UTF-8@euro" -> "de-DE": the language and region of a locale name.
std::string LanguageTag(std::string locale)
{
    locale = locale.substr(0, locale.find_first_of(".@"));
    for (char& c : locale)
        if (c == '_')
            c = '-';
    return locale;
}

char* CopyForCaller(const std::string& text)
{
    char* block = static_cast<char*>(std::malloc(text.size() + 1));
    if (block != nullptr)
        std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

void ReportUnserved(const char* entry, const std::string& name, const char* json)
{
    if (name.empty())
        LogWarning(FormatString("%s: not a command: %.200s", entry, json != nullptr ? json : "(null)"), __LINE__);
    else
        LogWarning(FormatString("%s: no native command \"%s\" on this platform", entry, name.c_str()), __LINE__);
}
}

// A command with replies in the reply table is answered by them a frame later;
// any other is reported.
void nativeBingding(const char* json)
{
    nlohmann::json command;
    const std::string name = CommandName(json, command);
    if (!name.empty() && QueueNativeReplies(name) > 0)
        return;
    ReportUnserved("nativeBingding", name, json);
}

char* nativeBingdingRet(const char* json)
{
    nlohmann::json command;
    const std::string name = CommandName(json, command);
    nlohmann::json answer;
    if (name == "getMiei")
        answer["miei"] = GetDeviceIdentifier();
    else if (name == "getSysLanguage")
        answer["systemLanguage"] = LanguageTag(GetFirstPreferredLanguage());
    else
    {
        ReportUnserved("nativeBingdingRet", name, json);
        return nullptr;
    }
    return CopyForCaller(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
