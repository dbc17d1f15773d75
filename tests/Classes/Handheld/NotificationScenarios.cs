// Scripts' local and remote notifications over the shell's notification framework.
using System;
using System.Collections;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class NotificationScenarios
    {
        const long ReferenceTicks = 631139040000000000L;

        static void ExpectRaises(string message, Action action)
        {
            try
            {
                action();
            }
            catch (NorvaException e)
            {
                Assert.AreEqual(message, e.Message);
                return;
            }
            Assert.Fail("no exception: " + message);
        }

        public static void ReadPushWithTextAlert()
        {
            Assert.AreEqual(1, NotificationServices.remoteNotificationCount);
            RemoteNotification push = NotificationServices.remoteNotifications[0];
            Assert.AreEqual("Your pet is hungry", push.alertBody);
            Assert.IsTrue(push.hasAction);
            Assert.AreEqual(3, push.applicationIconBadgeNumber);
            Assert.AreEqual("", push.soundName);
            IDictionary info = push.userInfo;
            Assert.AreEqual(2, info.Count);
            Assert.AreEqual("kitchen", info["room"]);
            var counts = (ArrayList)info["counts"];
            Assert.AreEqual(2, counts.Count);
            Assert.AreEqual(1, counts[0]);
            Assert.AreEqual(2.5, counts[1]);
            Assert.IsFalse(info.Contains("gone"));
        }

        public static void ReadPushWithDictionaryAlerts()
        {
            RemoteNotification[] pushes = NotificationServices.remoteNotifications;
            Assert.AreEqual(2, pushes.Length);
            Assert.AreEqual("Play", pushes[0].alertBody);
            Assert.IsFalse(pushes[0].hasAction);
            Assert.AreEqual("ping.caf", pushes[0].soundName);
            Assert.AreEqual(0, pushes[0].userInfo.Count);
            Assert.IsTrue(pushes[1].hasAction);
            NotificationServices.ClearRemoteNotifications();
            Assert.AreEqual(0, NotificationServices.remoteNotifications.Length);
        }

        public static void IndexOutOfBounds()
        {
            Assert.AreEqual(0, NotificationServices.localNotifications.Length);
            ExpectRaises("Index out of bounds.", () => NotificationServices.GetLocalNotification(-1));
            ExpectRaises("Index out of bounds.", () => NotificationServices.GetRemoteNotification(0));
        }

        public static void FieldsAndCalendars()
        {
            var n = new LocalNotification();
            Assert.AreEqual(new DateTime(ReferenceTicks), n.fireDate);
            Assert.IsNull(n.timeZone);
            Assert.IsNull(n.alertBody);
            Assert.AreEqual(0, n.applicationIconBadgeNumber);
            Assert.IsTrue(n.hasAction);
            Assert.AreEqual(CalendarIdentifier.GregorianCalendar, n.repeatCalendar);
            n.repeatCalendar = CalendarIdentifier.JapaneseCalendar;
            Assert.AreEqual(CalendarIdentifier.JapaneseCalendar, n.repeatCalendar);
            n.repeatCalendar = (CalendarIdentifier)11;
            Assert.AreEqual(CalendarIdentifier.JapaneseCalendar, n.repeatCalendar);
            n.timeZone = "Europe/Zurich";
            Assert.AreEqual("Europe/Zurich", n.timeZone);
            n.timeZone = "../../etc/passwd";
            Assert.IsNull(n.timeZone);
            n.alertBody = "Feed me";
            Assert.AreEqual("Feed me", n.alertBody);
            n.alertBody = null;
            Assert.IsNull(n.alertBody);
            n.repeatInterval = CalendarUnit.Day;
            Assert.AreEqual(CalendarUnit.Day, n.repeatInterval);
            Assert.AreEqual("UILocalNotificationDefaultSoundName", LocalNotification.defaultSoundName);
        }

        public static void DatesKeepTheirInstant()
        {
            var n = new LocalNotification();
            var reference = new DateTime(ReferenceTicks, DateTimeKind.Utc);
            n.fireDate = reference;
            Assert.AreEqual(ReferenceTicks, n.fireDate.Ticks);
            var later = new DateTime(2030, 5, 6, 7, 8, 9, DateTimeKind.Utc);
            n.fireDate = later;
            n.fireDate = n.fireDate;
            Assert.LessOrEqual(later.Ticks - n.fireDate.Ticks, 1L);
            Assert.GreaterOrEqual(later.Ticks - n.fireDate.Ticks, 0L);

            var info = new Hashtable();
            info["when"] = reference;
            info["bytes"] = new ArrayList { (byte)1, (byte)2, (byte)3 };
            info["big"] = 1L << 40;
            info["ratio"] = 0.5f;
            info["nested"] = new Hashtable { { "ok", true } };
            n.userInfo = info;
            IDictionary back = n.userInfo;
            Assert.AreEqual(ReferenceTicks, ((DateTime)back["when"]).Ticks);
            var bytes = (ArrayList)back["bytes"];
            Assert.AreEqual(3, bytes.Count);
            Assert.AreEqual((byte)3, bytes[2]);
            Assert.AreEqual(1L << 40, back["big"]);
            Assert.AreEqual(0.5f, back["ratio"]);
            Assert.AreEqual(true, ((IDictionary)back["nested"])["ok"]);
        }

        public static void InvalidUserInfo()
        {
            var n = new LocalNotification();
            ExpectRaises("Invalid key/value type.", () => n.userInfo = new Hashtable { { 1, "one" } });
            ExpectRaises("Invalid key/value type.", () => n.userInfo = new Hashtable { { "list", new ArrayList { (byte)1, "two" } } });
            ExpectRaises("Invalid key/value type.", () => n.userInfo = new Hashtable { { "object", new object() } });
            Assert.AreEqual(0, n.userInfo.Count);
        }

        public static void TokenBeforeRegistering()
        {
            Assert.IsNull(NotificationServices.deviceToken);
            Assert.IsNull(NotificationServices.registrationError);
            Assert.AreEqual((RemoteNotificationType)0, NotificationServices.enabledRemoteNotificationTypes);
            NotificationServices.RegisterForLocalNotificationTypes((LocalNotificationType)3);
            NotificationServices.RegisterForRemoteNotificationTypes((RemoteNotificationType)7);
            NotificationServices.RegisterForLocalNotificationTypes((LocalNotificationType)7);
            NotificationServices.RegisterForRemoteNotificationTypes((RemoteNotificationType)7);
            Assert.AreEqual((RemoteNotificationType)7, NotificationServices.enabledRemoteNotificationTypes);
        }

        public static void TokenAfterRegistering()
        {
            byte[] token = NotificationServices.deviceToken;
            Assert.AreEqual(new byte[] { 0xde, 0xad, 0x01 }, token);
            Assert.AreEqual("unknown error", NotificationServices.registrationError);
            NotificationServices.UnregisterForRemoteNotifications();
            Assert.IsNull(NotificationServices.deviceToken);
            Assert.IsNull(NotificationServices.registrationError);
            Assert.AreEqual((RemoteNotificationType)0, NotificationServices.enabledRemoteNotificationTypes);
        }

        // Due 60 s after the reference date; the clock stands at 0.
        public static void ScheduleOne()
        {
            var n = new LocalNotification();
            n.fireDate = new DateTime(ReferenceTicks + 60 * 10000000L, DateTimeKind.Utc);
            n.alertBody = "Walk time";
            NotificationServices.ScheduleLocalNotification(n);
            var other = new LocalNotification();
            NotificationServices.ScheduleLocalNotification(other);
            LocalNotification[] scheduled = NotificationServices.scheduledLocalNotifications;
            Assert.AreEqual(2, scheduled.Length);
            NotificationServices.CancelLocalNotification(scheduled[1]);
            Assert.AreEqual(1, NotificationServices.scheduledLocalNotifications.Length);
            ExpectNull(() => NotificationServices.ScheduleLocalNotification(null));
        }

        static void ExpectNull(Action action)
        {
            try
            {
                action();
            }
            catch (NullReferenceException)
            {
                return;
            }
            Assert.Fail("no null-reference exception");
        }

        public static void ExpectNoneReceived() { Assert.AreEqual(0, NotificationServices.localNotificationCount); }

        public static void ExpectOneReceived()
        {
            LocalNotification[] received = NotificationServices.localNotifications;
            Assert.AreEqual(1, received.Length);
            Assert.AreEqual("Walk time", received[0].alertBody);
            Assert.AreEqual(0, NotificationServices.scheduledLocalNotifications.Length);
            NotificationServices.ClearLocalNotifications();
            Assert.AreEqual(0, NotificationServices.localNotificationCount);
        }

        public static void DropOne() { new LocalNotification().alertBody = "dropped"; }

        public static void Collect()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}
