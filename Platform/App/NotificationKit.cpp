/*
 * Turns JSON push text into property-list values, and keeps local notifications until a clock says
 * they are due. Push text is checked for size and depth, parsed, converted to a PlatformValue tree
 * and queued; ParseRemoteNotification later picks the alert, badge and sound out of such a tree.
 * Local notifications wait in the scheduled list until FireDue copies the due ones to the same
 * received queue, which Take empties in one go. Fire dates and the clock must share one scale,
 * seconds since 2001, because FireDue compares them directly.
 */
#include "Platform/App/NotificationKit.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace
{
// Unix time of 2001-01-01 00:00:00 UTC.
const double kReferenceDateUnixSeconds = 978307200.0;

// Starts at 1, so the 0 that the identity field defaults to is not handed out.
std::atomic<uint64_t> s_NextIdentity{1};

// Nesting of arrays and objects, counted before parsing so a deep text costs nothing.
bool DepthWithin(const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text)
    {
        if (inString)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Brackets inside strings do not count: {"a":"[["} has depth 1.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // With a limit of 32, the 32nd open bracket passes and the 33rd ends the scan.
            if (++depth > limit)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

// Recurses once per nesting level, so ParsePushPayload bounds the depth before calling it. JSON
// null falls to the default case and becomes a kNull value.
PlatformValue FromJson(const nlohmann::json& json)
{
    switch (json.type())
    {
    case nlohmann::json::value_t::object:
    {
        PlatformValue dictionary = PlatformValue::Dictionary();
        for (auto it = json.begin(); it != json.end(); ++it)
        {
            // Keys and values are pushed together, because Find and ParseRemoteNotification pair
            // them by index.
            dictionary.keys.push_back(PlatformValue::String(it.key()));
            dictionary.values.push_back(FromJson(it.value()));
        }
        return dictionary;
    }
    case nlohmann::json::value_t::array:
    {
        PlatformValue array = PlatformValue::Array();
        for (const nlohmann::json& element : json)
            array.values.push_back(FromJson(element));
        return array;
    }
    case nlohmann::json::value_t::string:
        return PlatformValue::String(json.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return PlatformValue::Integer('c', json.get<bool>() ? 1 : 0);
    // The parser gives this type to negative integers; non-negative ones arrive as number_unsigned
    // below.
    case nlohmann::json::value_t::number_integer:
    {
        const int64_t value = json.get<int64_t>();
        const bool small = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
        return PlatformValue::Integer(small ? 'i' : 'q', value);
    }
    case nlohmann::json::value_t::number_unsigned:
    {
        const uint64_t value = json.get<uint64_t>();
        // Values beyond the signed 64-bit range cannot fit the integer field, so they become
        // doubles and may lose low digits. Below that, 5 is tagged 'i' and 3000000000 is tagged
        // 'q'.
        if (value > uint64_t(std::numeric_limits<int64_t>::max()))
            return PlatformValue::Real('d', double(value));
        return PlatformValue::Integer(value > uint64_t(std::numeric_limits<int32_t>::max()) ? 'q' : 'i', int64_t(value));
    }
    case nlohmann::json::value_t::number_float:
        return PlatformValue::Real('d', json.get<double>());
    default:
        return PlatformValue();
    }
}

// Seconds of the fixed-length calendar units: second, minute, hour, day, week.
double RepeatSeconds(int unit)
{
    // The whole mask is compared, not single bits, so combined units such as 0x30 give 0. FireDue
    // takes 0 to mean no repeat.
    switch (unit)
    {
    case 0x80:
        return 1.0;
    case 0x40:
        return 60.0;
    case 0x20:
        return 3600.0;
    case 0x10:
        return 86400.0;
    case 0x100:
        return 7 * 86400.0;
    default:
        return 0.0;
    }
}
}

PlatformValue PlatformValue::Make(Kind kind)
{
    PlatformValue value;
    value.kind = kind;
    return value;
}

PlatformValue PlatformValue::Integer(char type, int64_t integer)
{
    PlatformValue value = Make(kNumber);
    value.numberType = type;
    value.integer = integer;
    return value;
}

// Only real is filled and integer stays 0, so a reader has to look at numberType before choosing a
// field.
PlatformValue PlatformValue::Real(char type, double real)
{
    PlatformValue value = Make(kNumber);
    value.numberType = type;
    value.real = real;
    return value;
}

PlatformValue PlatformValue::String(std::string text)
{
    PlatformValue value = Make(kString);
    value.text = std::move(text);
    return value;
}

PlatformValue PlatformValue::Date(double seconds)
{
    PlatformValue value = Make(kDate);
    value.real = seconds;
    return value;
}

PlatformValue PlatformValue::Data(std::vector<uint8_t> bytes)
{
    PlatformValue value = Make(kData);
    value.bytes = std::move(bytes);
    return value;
}

// Gives null for anything but a dictionary, so lookups can be chained without checking the kind
// first. The pointer refers into values and lasts only while that vector is unchanged.
const PlatformValue* PlatformValue::Find(const char* key) const
{
    if (kind != kDictionary)
        return nullptr;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].kind == kString && keys[i].text == key)
            return &values[i];
    return nullptr;
}

bool ParsePushPayload(const std::string& json, PlatformValue& out, std::string& error)
{
    if (json.size() > kPushPayloadMaxBytes)
    {
        error = "payload larger than 256 KiB";
        return false;
    }
    if (!DepthWithin(json, kPushPayloadMaxDepth))
    {
        error = "payload nested deeper than 32";
        return false;
    }
    // The false argument turns parser exceptions off; malformed text comes back as a discarded
    // value, tested next. On every failure out is left untouched.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
    {
        error = "payload is not a JSON object";
        return false;
    }
    out = FromJson(parsed);
    return true;
}

RemoteNotificationData ParseRemoteNotification(const PlatformValue& payload)
{
    RemoteNotificationData data;
    for (size_t i = 0; i < payload.keys.size(); ++i)
    {
        const PlatformValue& key = payload.keys[i];
        const PlatformValue& value = payload.values[i];
        if (key.kind == PlatformValue::kString && key.text == "aps")
        {
            if (const PlatformValue* alert = value.Find("alert"))
            {
                if (alert->kind == PlatformValue::kDictionary)
                {
                    if (const PlatformValue* body = alert->Find("body"); body && body->kind == PlatformValue::kString)
                        data.alertBody = body->text;
                    // When the alert has no numeric "show-view", hasAction keeps its default of
                    // true.
                    if (const PlatformValue* show = alert->Find("show-view"); show && show->kind == PlatformValue::kNumber)
                        data.hasAction = show->integer != 0;
                }
                else if (alert->kind == PlatformValue::kString)
                    data.alertBody = alert->text;
            }
            // A real badge is truncated toward zero, so 2.9 gives 2.
            if (const PlatformValue* badge = value.Find("badge"); badge && badge->kind == PlatformValue::kNumber)
                data.badge = int(badge->numberType == 'd' || badge->numberType == 'f' ? badge->real : badge->integer);
            if (const PlatformValue* sound = value.Find("sound"); sound && sound->kind == PlatformValue::kString)
                data.soundName = sound->text;
            continue;
        }
        // Created on the first member other than "aps", so a payload with nothing else leaves
        // userInfo unset rather than empty.
        if (!data.userInfo)
            data.userInfo = PlatformValue::Dictionary();
        data.userInfo->keys.push_back(key);
        data.userInfo->values.push_back(value);
    }
    return data;
}

PlatformLocalNotification::PlatformLocalNotification()
    : identity(s_NextIdentity++)
{
}

bool IsKnownTimeZoneName(const std::string& name)
{
    if (name == "UTC" || name == "GMT")
        return true;
    // Only plain zone names reach the database directory.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos)
        return false;
    // The cast matters because isalnum is undefined for negative char values, which bytes above
    // 127 can be.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+'))
            return false;
    struct stat info;
    const std::string path = "/usr/share/zoneinfo/" + name;
    // Requiring a regular file refuses directories, so a bare region such as "America" is not a
    // zone name.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

const char* DefaultNotificationSoundName() { return "UILocalNotificationDefaultSoundName"; }

const char* CurrentCalendarIdentifier() { return "gregorian"; }

NotificationApplication& NotificationApplication::Shared()
{
    static NotificationApplication application;
    return application;
}

double NotificationApplication::SystemSeconds()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count() - kReferenceDateUnixSeconds;
}

void NotificationApplication::Schedule(const PlatformLocalNotification& notification)
{
    // Dropping any entry with the same identity first makes scheduling again a replacement, so a
    // notification is listed at most once.
    Cancel(notification);
    m_Scheduled.push_back(notification);
}

void NotificationApplication::PresentNow(const PlatformLocalNotification& notification)
{
    m_Received.local.push_back(notification);
}

void NotificationApplication::Cancel(const PlatformLocalNotification& notification)
{
    std::erase_if(m_Scheduled,
                  [&](const PlatformLocalNotification& scheduled) { return scheduled.identity == notification.identity; });
}

void NotificationApplication::FireDue()
{
    const double now = Now();
    for (auto it = m_Scheduled.begin(); it != m_Scheduled.end();)
    {
        // No fire date counts as minus infinity, so the notification is due at the next call
        // whatever the clock reads.
        const double fireAt = it->fireDate.value_or(-std::numeric_limits<double>::infinity());
        if (fireAt > now)
        {
            ++it;
            continue;
        }
        // Copied before the date moves on, so the receiver sees the date that fired.
        m_Received.local.push_back(*it);
        const double step = RepeatSeconds(it->repeatInterval);
        // The date is needed as well as a step, since the next date cannot be computed from minus
        // infinity.
        if (step > 0.0 && it->fireDate)
        {
            // The next date after now, not one per missed interval.
            it->fireDate = fireAt + step * (std::floor((now - fireAt) / step) + 1.0);
            ++it;
        }
        else
            it = m_Scheduled.erase(it);
    }
}

NotificationApplication::Received NotificationApplication::Take()
{
    Received taken = std::move(m_Received);
    // A moved-from optional still holds a value, so without this reset an old device token or
    // registration error would appear again in the next Take.
    m_Received = Received();
    return taken;
}

bool NotificationApplication::ReceivePushPayload(const std::string& json, std::string& error)
{
    PlatformValue payload;
    // A refused payload queues nothing; error then holds the reason.
    if (!ParsePushPayload(json, payload, error))
        return false;
    m_Received.remote.push_back(std::move(payload));
    return true;
}

void NotificationApplication::Reset()
{
    // Also drops an injected clock, so a caller that needs one must set it again after this.
    m_Clock = &SystemSeconds;
    m_Scheduled.clear();
    m_Received = Received();
    m_SettingsTypes = 0;
    m_RegisteredForRemote = false;
}
