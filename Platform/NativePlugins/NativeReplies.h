// The plug-ins' asynchronous answers as this platform gives them: a table of
// replies by command name, read once from the JSON file that NORVA_NATIVE_REPLIES
// names ({"pay": {...}} or {"pay": [{...}, {...}]}), and the messages those
// replies become for the scripts ("NativeCallBack" to "Global"), delivered one
// frame after the command.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct NativeMessage
{
    std::string objectName;
    std::string methodName;
    std::string text;
};

// The replies the table holds for the command, each queued as a message; a reply
// without "method" gets the command's name. The number queued: 0 for a command
// the table lacks.
size_t QueueNativeReplies(const std::string& command);
// The messages queued before the previous take, in order: a reply reaches the
// scripts at the frame after the one that sent its command.
std::vector<NativeMessage> TakeDueNativeMessages();
// Forgets the table and the queue; the next command reads the setting again.
void ResetNativeReplies();
