// libFuzzer target: any bytes as a push payload, through the real parse into a
// property-list dictionary and the record scripts read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Platform/App/NotificationKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string json(reinterpret_cast<const char*>(data), size);
    PlatformValue payload;
    std::string error;
    if (!ParsePushPayload(json, payload, error))
    {
        if (error.empty())
            abort();
        return 0;
    }
    if (payload.kind != PlatformValue::kDictionary || payload.keys.size() != payload.values.size())
        abort();
    const RemoteNotificationData record = ParseRemoteNotification(payload);
    if (record.userInfo && record.userInfo->keys.size() + (payload.Find("aps") ? 1 : 0) != payload.keys.size())
        abort();
    return 0;
}
