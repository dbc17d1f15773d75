// The shell's notification framework stand-in: local notifications scheduled on
// an injectable clock, the user-notification settings and remote registration,
// and the push payloads, device tokens and registration errors that tests hand
// in. Everything the application receives waits in a queue for the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A property-list value as notification user info and push payloads carry it.
struct PlatformValue
{
    enum Kind
    {
        kNull,
        kDictionary,
        kArray,
        kString,
        kData,
        kDate,
        kNumber
    };
    Kind kind = kNull;
    // Numbers: 'c' bool, 'i' 32-bit, 'q' 64-bit, 'f' float, 'd' double.
    char numberType = 0;
    int64_t integer = 0;
    // Float and double numbers, and a date's seconds since 2001-01-01 00:00 UTC.
    double real = 0.0;
    std::string text;
    std::vector<uint8_t> bytes;
    // Array elements; a dictionary's keys and values, pairwise.
    std::vector<PlatformValue> keys;
    std::vector<PlatformValue> values;

    static PlatformValue Integer(char type, int64_t value);
    static PlatformValue Real(char type, double value);
    static PlatformValue String(std::string text);
    static PlatformValue Date(double seconds);
    static PlatformValue Dictionary() { return Make(kDictionary); }
    static PlatformValue Array() { return Make(kArray); }
    static PlatformValue Data(std::vector<uint8_t> bytes);

    // The dictionary member under a string key, or null.
    const PlatformValue* Find(const char* key) const;

private:
    static PlatformValue Make(Kind kind);
};

// A push payload is refused beyond these.
enum
{
    kPushPayloadMaxBytes = 256 * 1024,
    kPushPayloadMaxDepth = 32
};

// A JSON push payload as a dictionary; false with the reason for a text that is
// not a JSON object, larger or deeper than allowed.
bool ParsePushPayload(const std::string& json, PlatformValue& out, std::string& error);

// One received push notification as scripts read it: "aps" gives the alert,
// badge and sound, every other member goes to the user info.
struct RemoteNotificationData
{
    std::string alertBody;
    bool hasAction = true;
    int badge = 0;
    std::string soundName;
    std::optional<PlatformValue> userInfo;
};

RemoteNotificationData ParseRemoteNotification(const PlatformValue& payload);

struct PlatformLocalNotification
{
    // Copies keep the identity, so a listed copy cancels its original.
    uint64_t identity = 0;
    std::optional<double> fireDate; // seconds since 2001-01-01 00:00 UTC
    std::optional<std::string> timeZone;
    int repeatInterval = 0; // calendar-unit mask
    std::optional<std::string> repeatCalendar;
    std::optional<std::string> alertBody, alertAction, alertLaunchImage, soundName;
    bool hasAction = true;
    int applicationIconBadgeNumber = 0;
    std::optional<PlatformValue> userInfo;

    PlatformLocalNotification();
};

// A time-zone name the system knows: UTC, GMT or a zone of the system database.
bool IsKnownTimeZoneName(const std::string& name);
const char* DefaultNotificationSoundName();
// The user's calendar identifier.
const char* CurrentCalendarIdentifier();

// Seconds since 2001-01-01 00:00 UTC.
typedef double (*NotificationClock)();

class NotificationApplication
{
public:
    static NotificationApplication& Shared();

    void SetClock(NotificationClock clock) { m_Clock = clock ? clock : &SystemSeconds; }
    double Now() const { return m_Clock(); }
    static double SystemSeconds();

    void Schedule(const PlatformLocalNotification& notification);
    void PresentNow(const PlatformLocalNotification& notification);
    void Cancel(const PlatformLocalNotification& notification);
    void CancelAll() { m_Scheduled.clear(); }
    const std::vector<PlatformLocalNotification>& Scheduled() const { return m_Scheduled; }

    void RegisterUserNotificationSettings(int types) { m_SettingsTypes = types; }
    int CurrentSettingsTypes() const { return m_SettingsTypes; }
    void RegisterForRemoteNotifications() { m_RegisteredForRemote = true; }
    void UnregisterForRemoteNotifications() { m_RegisteredForRemote = false; }
    bool IsRegisteredForRemoteNotifications() const { return m_RegisteredForRemote; }

    // Moves the notifications due on the clock, and those presented, to the
    // received queue; repeating ones stay scheduled at their next date.
    void FireDue();

    // What the application received since the last Take.
    struct Received
    {
        std::vector<PlatformLocalNotification> local;
        std::vector<PlatformValue> remote;
        std::optional<std::vector<uint8_t>> deviceToken;
        std::optional<std::string> registrationError;
    };
    Received Take();

    // Hooks standing in for the push service (tests call them).
    bool ReceivePushPayload(const std::string& json, std::string& error);
    void ReceiveDeviceToken(std::vector<uint8_t> token) { m_Received.deviceToken = std::move(token); }
    void ReceiveRegistrationError(std::string description) { m_Received.registrationError = std::move(description); }

    void Reset();

private:
    NotificationClock m_Clock = &SystemSeconds;
    std::vector<PlatformLocalNotification> m_Scheduled;
    Received m_Received;
    int m_SettingsTypes = 0;
    bool m_RegisteredForRemote = false;
};
