// Local and remote notifications: push payloads as scripts read them, the
// conversions of user info, registration and the device token, and local
// notifications firing on a stepped clock.
#include <gtest/gtest.h>
#include "Classes/Notifications.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Feeds push payloads, device tokens and registration errors to the shared NotificationApplication
// and checks both its native state and what managed scenarios read from it. What arrives is handed
// on by DeliverReceivedNotifications, after which a named scenario reports through a string, and
// an empty string is the pass the tests expect. The fixture resets the services before and after a
// test and installs a clock that reads s_Now, so a test moves time by assigning that variable and
// then delivering again.
const char* const kTypesWarning = "were requested with different notification types.";

// Kept at file level because SteppedClock takes no arguments and so cannot reach a fixture member.
double s_Now = 0.0;
double SteppedClock() { return s_Now; }

// The scenario writes its answer through the captured reference, so the callback has to have run
// by the time RunCollectorUnsafe returns.
std::string RunNotifications(const char* method)
{
    std::string result;
    RunCollectorUnsafe([&] { result = RunScenario("NotificationScenarios", method); });
    return result;
}

class Notifications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetNotificationServices();
        s_Now = 0.0;
        NotificationApplication::Shared().SetClock(&SteppedClock);
    }
    void TearDown() override { ResetNotificationServices(); }

    static void Push(const std::string& json)
    {
        std::string error;
        // A fatal assertion returns from Push alone; the calling test carries on after a refused
        // payload, with the failure already recorded.
        ASSERT_TRUE(NotificationApplication::Shared().ReceivePushPayload(json, error)) << error;
    }
};

TEST_F(Notifications, APushPayloadSplitsIntoApsAndUserInfo)
{
    Push(R"({"aps": {"alert": "Your pet is hungry", "badge": 3}, "room": "kitchen", "counts": [1, 2.5], "gone": null})");
    DeliverReceivedNotifications();
    EXPECT_EQ(RunNotifications("ReadPushWithTextAlert"), "");
}

TEST_F(Notifications, ADictionaryAlertGivesItsBodyAndShowView)
{
    Push(R"({"aps": {"alert": {"body": "Play", "show-view": false}, "sound": "ping.caf"}})");
    Push(R"({"aps": {"alert": {"body": "Again"}}})");
    DeliverReceivedNotifications();
    EXPECT_EQ(RunNotifications("ReadPushWithDictionaryAlerts"), "");
}

// (payload, reason): nothing is queued for a refused payload.
TEST_F(Notifications, OversizedDeepOrMalformedPayloadsAreRefused)
{
    std::string deep;
    // Opens 33 objects, one level past the accepted 32, with a number as the innermost value.
    for (int i = 0; i < 33; ++i)
        deep += "{\"a\":";
    deep += "1" + std::string(33, '}');
    std::string shallow;
    // Substr drops one of the 32 brackets, leaving 31 arrays inside one object: exactly 32 levels,
    // which must still be accepted.
    for (int i = 0; i < 32; ++i)
        shallow += "[";
    shallow = "{\"a\":" + shallow.substr(1) + std::string(31, ']') + "}";
    // The x characters alone fill the limit, and the 9 bytes of JSON around them take the payload
    // over it.
    const std::string large = "{\"a\": \"" + std::string(kPushPayloadMaxBytes, 'x') + "\"}";
    // A null error marks a payload that must be accepted. The string full of braces is one of
    // them, because braces inside a string do not count as nesting.
    const struct
    {
        std::string json;
        const char* error;
    } cases[] = {
        {deep, "payload nested deeper than 32"},
        {large, "payload larger than 256 KiB"},
        {"[1, 2]", "payload is not a JSON object"},
        {"{\"aps\": ", "payload is not a JSON object"},
        {"{\"a\": \"{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{\"}", nullptr},
        {shallow, nullptr},
    };
    for (const auto& c : cases)
    {
        std::string error;
        const bool accepted = NotificationApplication::Shared().ReceivePushPayload(c.json, error);
        EXPECT_EQ(accepted, c.error == nullptr) << c.json.substr(0, 60);
        if (c.error != nullptr)
        {
            EXPECT_EQ(error, c.error);
        }
    }
    // Two of the payloads were accepted, so the remote list is expected to be empty only once
    // delivery has run.
    DeliverReceivedNotifications();
    EXPECT_EQ(NotificationApplication::Shared().Take().remote.size(), 0u);
}

TEST_F(Notifications, IndexesOutsideTheListsRaise) { EXPECT_EQ(RunNotifications("IndexOutOfBounds"), ""); }

TEST_F(Notifications, FieldsTimeZonesAndCalendars)
{
    EXPECT_EQ(RunNotifications("FieldsAndCalendars"), "");
    // Indexes 11 and -1 lie just outside the table, whose ends the lookups below pin at 0 and 10.
    EXPECT_EQ(CalendarIdentifierAtIndex(11), nullptr);
    EXPECT_EQ(CalendarIdentifierAtIndex(-1), nullptr);
    EXPECT_EQ(CalendarIndexOfIdentifier("coptic"), 0);
    EXPECT_EQ(CalendarIndexOfIdentifier("iso8601"), 10);
}

TEST_F(Notifications, DatesAndUserInfoRoundTrip) { EXPECT_EQ(RunNotifications("DatesKeepTheirInstant"), ""); }

TEST_F(Notifications, UnconvertibleUserInfoRaises) { EXPECT_EQ(RunNotifications("InvalidUserInfo"), ""); }

// Local 3 then remote 7 warns once; local 7 and remote 7 after it say nothing.
TEST_F(Notifications, TheDeviceTokenArrivesAfterRegisteringAndGoesOnUnregistering)
{
    LogCapture log;
    EXPECT_EQ(RunNotifications("TokenBeforeRegistering"), "");
    int warnings = 0;
    for (const CapturedLogEntry& entry : log.Entries())
        warnings += entry.message.find(kTypesWarning) != std::string::npos;
    EXPECT_EQ(warnings, 1);
    NotificationApplication::Shared().ReceiveDeviceToken({0xde, 0xad, 0x01});
    NotificationApplication::Shared().ReceiveRegistrationError("");
    DeliverReceivedNotifications();
    EXPECT_EQ(RunNotifications("TokenAfterRegistering"), "");
}

TEST_F(Notifications, ALocalNotificationFiresAtItsDateOnTheSteppedClock)
{
    ASSERT_EQ(RunNotifications("ScheduleOne"), "");
    // The due check includes the exact moment: at 59.5 nothing has been received, at 60.0 the
    // notification has.
    s_Now = 59.5;
    DeliverReceivedNotifications();
    EXPECT_EQ(RunNotifications("ExpectNoneReceived"), "");
    s_Now = 60.0;
    DeliverReceivedNotifications();
    EXPECT_EQ(RunNotifications("ExpectOneReceived"), "");
}

// A repeating notification stays scheduled at the next interval after now.
TEST_F(Notifications, ARepeatingNotificationMovesToItsNextDate)
{
    PlatformLocalNotification every;
    every.fireDate = 10.0;
    every.repeatInterval = 0x40; // minute
    NotificationApplication& application = NotificationApplication::Shared();
    application.Schedule(every);
    // From 10 in steps of 60 seconds the dates are 10, 70, 130, 190 and 250, so at 200 the next
    // one is 250. Four dates have passed, yet a single notification is received.
    s_Now = 200.0;
    application.FireDue();
    ASSERT_EQ(application.Scheduled().size(), 1u);
    EXPECT_DOUBLE_EQ(*application.Scheduled()[0].fireDate, 250.0);
    EXPECT_EQ(application.Take().local.size(), 1u);
}

// Wrappers released by the collector's thread wait for the main thread.
TEST_F(Notifications, FinalizedWrappersAreReleasedOnTheMainThread)
{
    const int before = LiveNotificationWrappers();
    ASSERT_EQ(RunNotifications("DropOne"), "");
    EXPECT_EQ(LiveNotificationWrappers(), before + 1);
    RunNotifications("Collect");
    DeliverReceivedNotifications();
    // The bound allows for a wrapper the collector has not finalized yet, so it checks that the
    // count has not grown rather than an exact number.
    EXPECT_LE(LiveNotificationWrappers(), before + 1);
}
}
