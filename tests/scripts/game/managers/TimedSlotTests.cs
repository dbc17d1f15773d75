// A user's timed slots: read from the server against the device clock, written
// back in slot order, filled from items by kind, and read with their defaults.
using System;
using System.Collections;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class TimedSlotTests
    {
        static readonly DateTime Now = new DateTime(2026, 5, 1, 12, 0, 0);
        Func<DateTime> savedClock;

        [SetUp]
        public void FixTheClock()
        {
            savedClock = CommonUtil.LocalClock;
            CommonUtil.LocalClock = () => Now;
        }

        [TearDown]
        public void RestoreTheClock() { CommonUtil.LocalClock = savedClock; }

        static Hashtable Slot(string value, string expiry)
        {
            var slot = new Hashtable();
            if (value != null)
                slot[GameProtocolTable.SlotValueKey] = value;
            if (expiry != null)
                slot[GameProtocolTable.SlotExpiryKey] = expiry;
            return slot;
        }

        // value, expiry in the server object (null: no key), and what the slot reads.
        public static readonly object[] ParseCases = {
            new object[] { "hat", "2026-05-01 12:00:01", "hat" },
            new object[] { "hat", "2026-05-01 12:00:00", "hat" },
            new object[] { "hat", "2026-05-01 11:59:59", "default" },
            new object[] { "", "2026-06-01 00:00:00", "default" },
            new object[] { null, "2026-06-01 00:00:00", "default" },
            new object[] { "hat", null, "default" },
            new object[] { "hat", "not a date", "default" },
        };

        [TestCaseSource("ParseCases")]
        public void AValueHoldsUntilItsExpiryOnTheDeviceClock(string value, string expiry, string reads)
        {
            var slot = new TimedSlotValue();
            slot.Parse(Slot(value, expiry), "default");
            Assert.AreEqual(reads, slot.Value);
            Assert.AreEqual(expiry ?? "", slot.ToTable()[GameProtocolTable.SlotExpiryKey]);
        }

        [Test]
        public void WithoutAServerObjectTheDefaultComesAndTheExpiryStays()
        {
            var slot = new TimedSlotValue { Value = "hat", Expiry = "2026-06-01 00:00:00" };
            slot.Parse(null, "default");
            Assert.AreEqual("default", slot.Value);
            Assert.AreEqual("2026-06-01 00:00:00", slot.ToTable()[GameProtocolTable.SlotExpiryKey]);
            Assert.AreEqual(2, slot.ToTable().Count);
        }

        [Test]
        public void TheSlotsReadTheirOwnKeysAndWriteBackEveryOne()
        {
            var user = new UserData();
            var server = new Hashtable {
                { GameProtocolTable.SlotKeys[0], Slot("coat", "2026-05-02 00:00:00") },
                { GameProtocolTable.SlotKeys[3], Slot("lamp", "2026-04-30 00:00:00") },
                { GameProtocolTable.SlotKeys[7], Slot("rug", "2027-01-01 00:00:00") },
            };
            user.ParseSlots(server);
            string[] reads = { user.GetSlot0(), user.GetSlot1(), user.GetSlot2(), user.GetSlot3(),
                               user.GetSlot4(), user.GetSlot5(), user.GetSlot6(), user.GetSlot7() };
            var expected = (string[])GameProtocolTable.SlotDefaults.Clone();
            expected[0] = "coat";
            expected[7] = "rug";
            CollectionAssert.AreEqual(expected, reads);

            Hashtable table = user.SlotsToTable();
            Assert.AreEqual(8, table.Count);
            for (int i = 0; i < 8; i++)
                Assert.AreEqual(user.slots[i].Value, ((Hashtable)table[GameProtocolTable.SlotKeys[i]])[GameProtocolTable.SlotValueKey]);
            Assert.AreEqual("2027-01-01 00:00:00", ((Hashtable)table[GameProtocolTable.SlotKeys[7]])[GameProtocolTable.SlotExpiryKey]);
        }

        // item kind and the slot it fills (-1: none).
        [TestCase(23, 0)]
        [TestCase(22, 1)]
        [TestCase(21, 2)]
        [TestCase(38, 3)]
        [TestCase(37, 4)]
        [TestCase(26, 5)]
        [TestCase(25, 6)]
        [TestCase(24, 7)]
        [TestCase(39, -1)]
        [TestCase(0, -1)]
        public void AnItemFillsTheSlotOfItsKind(int kind, int slot)
        {
            var user = new UserData();
            user.ApplySlotItem(new StdItem { id = "i7", kind = kind, expiry = new DateTime(2026, 7, 8, 9, 10, 11) });
            for (int i = 0; i < 8; i++)
            {
                Hashtable written = user.slots[i].ToTable();
                Assert.AreEqual(i == slot ? "i7" : "", written[GameProtocolTable.SlotValueKey], "slot " + i);
                Assert.AreEqual(i == slot ? "2026-07-08 09:10:11" : "", written[GameProtocolTable.SlotExpiryKey], "slot " + i);
            }
        }

        [Test]
        public void SettingASlotKeepsItsExpiryAndMakesAMissingOne()
        {
            var user = new UserData();
            user.slots[2].Expiry = "2026-09-09 00:00:00";
            TimedSlotValue set = user.SetSlot2("vase");
            Assert.AreSame(user.slots[2], set);
            Assert.AreEqual("2026-09-09 00:00:00", set.ToTable()[GameProtocolTable.SlotExpiryKey]);
            Assert.AreEqual("vase", user.GetSlot2());
            user.slots[5] = null;
            Assert.AreEqual(GameProtocolTable.SlotDefaults[5], user.GetSlot5());
            Assert.AreEqual("shelf", user.SetSlot5("shelf").Value);
            Assert.IsNotNull(user.slots[5]);
            user.SetSlot6("");
            Assert.AreEqual(GameProtocolTable.SlotDefaults[6], user.GetSlot6());
        }
    }
}
