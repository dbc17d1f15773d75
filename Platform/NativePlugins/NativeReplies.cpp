// The reply table and the queue of messages to scripts, under one mutex: commands
// may come from any thread that runs script code.
#include "Platform/NativePlugins/NativeReplies.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <nlohmann/json.hpp>
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// A table file larger than this is not read.
constexpr std::streamoff kMaxTableBytes = 4 * 1024 * 1024;
const char kCallbackObject[] = "Global";
const char kCallbackMethod[] = "NativeCallBack";

std::mutex gMutex;
bool gLoaded = false;
nlohmann::json gTable;
std::vector<NativeMessage> gFresh;
std::vector<NativeMessage> gDue;

void LoadTable()
{
    gLoaded = true;
    gTable = nlohmann::json::object();
    const char* path = std::getenv("NORVA_NATIVE_REPLIES");
    if (path == nullptr || *path == '\0')
        return;
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        LogWarning(FormatString("NORVA_NATIVE_REPLIES: cannot read %s", path), __LINE__);
        return;
    }
    file.seekg(0, std::ios::end);
    if (file.tellg() > kMaxTableBytes)
    {
        LogWarning(FormatString("NORVA_NATIVE_REPLIES: %s is too large", path), __LINE__);
        return;
    }
    file.seekg(0);
    std::stringstream text;
    text << file.rdbuf();
    nlohmann::json table = nlohmann::json::parse(text.str(), nullptr, false);
    if (table.is_discarded() || !table.is_object())
    {
        LogWarning(FormatString("NORVA_NATIVE_REPLIES: %s is not a JSON object", path), __LINE__);
        return;
    }
    gTable = std::move(table);
}

size_t QueueReply(const std::string& command, nlohmann::json reply)
{
    if (!reply.is_object())
        return 0;
    if (!reply.contains("method"))
        reply["method"] = command;
    gFresh.push_back({kCallbackObject, kCallbackMethod, reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
    return 1;
}
}

size_t QueueNativeReplies(const std::string& command)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gLoaded)
        LoadTable();
    const auto found = gTable.find(command);
    if (found == gTable.end())
        return 0;
    size_t queued = 0;
    if (found->is_array())
        for (const nlohmann::json& reply : *found)
            queued += QueueReply(command, reply);
    else
        queued = QueueReply(command, *found);
    return queued;
}

std::vector<NativeMessage> TakeDueNativeMessages()
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<NativeMessage> due;
    due.swap(gDue);
    gDue.swap(gFresh);
    return due;
}

void ResetNativeReplies()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLoaded = false;
    gTable = nlohmann::json();
    gFresh.clear();
    gDue.clear();
}
