// The user record: filled by the registry from a server user object, its identity
// and photo paths, the rules of its numbers, and its pet lists and counts.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class UserRecordTests
    {
        static readonly DateTime Now = new DateTime(2026, 5, 1, 12, 0, 0);
        DateTime savedServerTime;

        [SetUp]
        public void FixTheClock()
        {
            savedServerTime = RecordBase.ServerTime;
            RecordBase.ServerTime = Now;
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 500;
            UserDataManager.Instance.VisitedUserId = 0;
            ProgressTracker.Reset();
            GameSceneRoot.SceneKind = 0;
            TestItems.Configure("i1", "i7", "a", "b", "c", "x", "bed", "bed0", "bed1", "bed2", "old", "2A100005");
        }

        [TearDown]
        public void RestoreTheClock()
        {
            RecordBase.ServerTime = savedServerTime;
            UserDataManager.Instance.SelfUserId = 0;
            UserDataManager.Instance.Clear();
            ProgressTracker.Reset();
        }

        static Hashtable UserObject(int id)
        {
            return new Hashtable {
                { GameProtocolTable.UserIdKey, id.ToString() }, { GameProtocolTable.UserNameKey, CommonUtil.EncodeBase64("Mia") },
                { GameProtocolTable.UserLevelKey, "7" }, { GameProtocolTable.UserExpKey, "-4" }, { GameProtocolTable.UserKindKey, "1" },
                { GameProtocolTable.UserXKey, "100000" }, { GameProtocolTable.UserYKey, "-250000" },
                { GameProtocolTable.UserPhotoKey, "http%3A%2F%2Fp%2Fa.jpg" }, { GameProtocolTable.UserPhotoVersionKey, "3" },
                { GameProtocolTable.UserFlag1Key, "1" },
            };
        }

        [Test]
        public void ANewRecordHoldsItsFloorsAndEmptyCollections()
        {
            var user = new UserData();
            Assert.AreEqual(2, user.capacity);
            Assert.AreEqual(2, user.baseCapacity);
            Assert.AreEqual(1, user.detailValue7);
            Assert.AreEqual(1, user.detailValue8);
            Assert.AreEqual(8, user.slots.Length);
            Assert.AreEqual(0, user.pets.Count);
            Assert.AreEqual(1, user.Level);
            Assert.AreEqual(1, user.level);
            Assert.IsNull(user.capacityItems);
            user.SetIdText("");
            Assert.AreEqual(0, user.id);
            Assert.AreEqual("0", user.IdText);
        }

        [Test]
        public void TheRegistryFillsAndRefreshesOneRecord()
        {
            UserData user = UserDataManager.Instance.ParseUser(UserObject(31), true);
            Assert.AreEqual("Mia", user.name);
            Assert.AreEqual(7, user.level);
            Assert.AreEqual(0, user.exp);
            Assert.IsTrue(user.IsFirstKind);
            Assert.AreEqual(1.0, user.coordX);
            Assert.AreEqual(-2.5, user.coordY);
            Assert.AreEqual("http://p/a.jpg", user.photoUrl);
            Assert.IsTrue(user.userFlag1);
            Assert.IsNull(user.capacityItems, "without a detail object the detail fields stay");
            Hashtable again = UserObject(31);
            again[GameProtocolTable.UserLevelKey] = "8";
            Assert.AreSame(user, UserDataManager.Instance.ParseUser(again, true));
            Assert.AreEqual(8, UserDataManager.Instance.GetUser(31).level);
            UserData loose = UserDataManager.Instance.ParseUser(UserObject(500), false);
            Assert.IsFalse(loose.IsLocalUser());
            Assert.IsNull(UserDataManager.Instance.GetUser(500));
            Assert.IsTrue(UserDataManager.Instance.ParseUser(UserObject(500), true).IsLocalUser());
        }

        [Test]
        public void CoordinatesScaleInDoublePrecision()
        {
            Assert.AreEqual(179.99999, UserData.CoordinateOf(17999999), 1e-12);
            Assert.AreEqual(179.12345, UserData.CoordinateOf(17912345), 1e-12);
            Assert.AreEqual(-74.12345, UserData.CoordinateOf(-7412345), 1e-12);
            Assert.AreEqual(1.0, UserData.CoordinateOf(100000));
            Assert.AreEqual(-2.5, UserData.CoordinateOf(-250000));
        }

        [Test]
        public void TheDetailObjectCapsPointsAndCountsCapacityItems()
        {
            Hashtable u = UserObject(31);
            var items = new ArrayList {
                new Hashtable { { GameProtocolTable.ItemIdKey, "bed" }, { GameProtocolTable.ItemExpiryKey, "2026-06-01 00:00:00" } },
                new Hashtable { { GameProtocolTable.ItemIdKey, "old" }, { GameProtocolTable.ItemExpiryKey, "2026-04-01 00:00:00" } },
                "not an item",
            };
            u[GameProtocolTable.UserDetailKey] = new Hashtable {
                { GameProtocolTable.DetailPointsCapKey, "10" }, { GameProtocolTable.DetailPointsKey, "12" },
                { GameProtocolTable.DetailCapacityKey, "4" }, { GameProtocolTable.DetailCapacityItemsKey, items },
                { GameProtocolTable.UserDetail2Key, CommonUtil.EncodeBase64("hello") },
                { GameProtocolTable.DetailNestedBKey, new Hashtable { { GameProtocolTable.NestedIntKey, "258" } } },
            };
            UserData user = UserDataManager.Instance.ParseUser(u, true);
            Assert.AreEqual(10, user.points);
            Assert.AreEqual(5, user.capacity);
            Assert.AreEqual(4, user.capacityAtLoad);
            Assert.AreEqual(4, user.BaseCapacity);
            Assert.AreEqual(1, user.capacityItems.Count);
            Assert.AreEqual("31", user.capacityItems[0].ownerIdText);
            Assert.AreEqual("hello", user.detailText2);
            Assert.AreEqual(2, user.detailByte2);
            Assert.AreEqual(1, user.detailValue7);
            Assert.AreEqual(11, user.GetExtraCapacity());
        }

        [Test]
        public void ACapacityOfZeroRisesToTwoThenOnePerUnexpiredItem()
        {
            Hashtable u = UserObject(31);
            var items = new ArrayList();
            for (int i = 0; i < 3; i++)
                items.Add(new Hashtable { { GameProtocolTable.ItemIdKey, "bed" + i }, { GameProtocolTable.ItemExpiryKey, "2026-06-01 00:00:00" } });
            u[GameProtocolTable.UserDetailKey] = new Hashtable { { GameProtocolTable.DetailCapacityKey, "0" }, { GameProtocolTable.DetailCapacityItemsKey, items } };
            UserData user = UserDataManager.Instance.ParseUser(u, true);
            Assert.AreEqual(5, user.capacity);
            Assert.AreEqual(0, user.baseCapacity, "the second read keeps the raw value");
        }

        [Test]
        public void IdentityTextsAndCloneCopyTheirFields()
        {
            UserData user = UserDataManager.Instance.ParseUser(UserObject(40001), true);
            user.wallet = new WalletData();
            user.pets[1] = new PetData { petId = 1 };
            UserData clone = user.Clone();
            Assert.AreEqual(40001, clone.id);
            Assert.AreEqual("Mia", clone.name);
            Assert.AreEqual("40001", clone.IdText);
            Assert.IsNull(clone.wallet);
            Assert.AreEqual(0, clone.pets.Count);
            string saved = AppManager.Config.setting13;
            AppManager.Config.setting13 = "http://photos/";
            Assert.AreEqual("http://photos/2/40001/3/40001.jpg", user.GetPhotoPath());
            Assert.AreEqual("http://photos/2/40001/4/40001.jpg", user.GetNextPhotoPath());
            Assert.AreEqual("http://photos/2/40001/3_40001.jpg", user.GetPhotoPathAlt());
            Assert.AreEqual("http://photos/2/40001/3/40001.jpg?v=3", user.GetPhotoPathSuffix());
            AppManager.Config.setting13 = saved;
        }

        // points, cap, value written, points after.
        public static readonly object[] PointCases = {
            new object[] { 4, 10, 12, 10 }, new object[] { 4, 10, -3, 0 }, new object[] { 4, 10, 4, 4 }, new object[] { 4, 10, 7, 7 },
        };

        [TestCaseSource("PointCases")]
        public void PointsAreCappedWhenWritten(int points, int cap, int value, int after)
        {
            var user = new UserData { points = points, pointsCap = cap };
            user.SetCappedPoints(value);
            Assert.AreEqual(after, user.points);
        }

        [Test]
        public void LevelsExperienceAndTiers()
        {
            var user = new UserData { level = -3 };
            Assert.AreEqual(1, user.Level);
            Assert.AreEqual(1, user.level);
            user.points = 8;
            user.PointsCap = 5;
            Assert.AreEqual(8, user.points);
            user.Level = 2;
            user.Exp = 137;
            Assert.AreEqual(0.3f, user.GetExpProgress(), 1e-6);
            user.Level = 40;
            Assert.AreEqual(LevelTables.LevelExp[LevelTables.LevelExp.Length - 1], 137 - user.GetExpInLevel(),
                "past the table a level counts from its last entry");
            user.memberPoints = UserData.MemberTierThresholds[0];
            Assert.AreEqual(1, user.GetThresholdIndex());
            Assert.AreEqual(0.95f, user.GetTierFactor());
            user.memberPoints = 0;
            Assert.AreEqual(1.0f, user.GetTierFactor());
            user.memberPoints = 1000000;
            user.memberExpiry = "2026-06-01 00:00:00";
            Assert.AreEqual(6, user.GetEffectiveTier());
            Assert.AreEqual(UserData.MemberTierFactors[5], user.GetTierFactor());
            Assert.AreEqual(UserData.MemberTierThresholds[5], user.GetTierThreshold());
            user.memberExpiry = "not a date";
            Assert.AreEqual(0, user.GetEffectiveTier());
        }

        static PetData Pet(int id, int owner, int state, string date)
        {
            return new PetData { petId = id, ownerId = owner, state = state, dateText = date };
        }

        [Test]
        public void PetListsFilterByOwnerStateAndScene()
        {
            var user = new UserData { id = 9 };
            user.SetEntry(Pet(1, 9, 2, ""));
            user.SetEntry(Pet(2, 9, 100, ""));
            user.SetEntry(Pet(3, 9, 200, ""));
            user.SetEntry(Pet(4, 8, 0, ""));
            user.SetEntry(null);
            CollectionAssert.AreEqual(new[] { 1, 2 }, Ids(user.FindIdleOwnPets(100)));
            CollectionAssert.AreEqual(new[] { 1 }, Ids(user.FindOwnPetsByStates(false, true)));
            CollectionAssert.AreEqual(new[] { 2, 3, 4 }, Ids(user.FindEntriesForSceneKind(true)));
            GameSceneRoot.SceneKind = 256;
            CollectionAssert.AreEqual(new[] { 1 }, Ids(user.FindEntriesForSceneKind(true)));
            Assert.IsTrue(user.OwnsPet(1));
            Assert.IsFalse(user.OwnsPet(4));
            Assert.AreEqual(2, user.CountFreePets());
            user.SetEntry(Pet(1, 9, 0, "x"));
            Assert.AreEqual("x", user.GetPet(1).dateText);
        }

        [Test]
        public void TheCurrentPetFallsBackToTheFirst()
        {
            var user = new UserData { currentPetId = 77 };
            Assert.IsNull(user.GetCurrentEntry());
            Assert.AreEqual(0, user.currentPetId);
            user.SetEntry(Pet(5, 0, 0, ""));
            user.SetEntry(Pet(6, 0, 0, ""));
            user.currentPetId = 77;
            PetData first = user.GetCurrentEntry();
            Assert.AreEqual(5, first.petId);
            Assert.AreEqual(5, user.currentPetId);
            Assert.AreSame(first, user.GetCurrentEntry());
        }

        [Test]
        public void APetIsStaleAfterThreeDaysAndASecond()
        {
            string format = GameProtocolTable.SlotExpiryFormat;
            var user = new UserData();
            user.SetEntry(Pet(1, 0, 0, CommonUtil.FormatDateTime(Now.AddDays(-3), format)));
            Assert.AreEqual(0, user.CountStalePets());
            user.SetEntry(Pet(2, 0, 0, CommonUtil.FormatDateTime(Now.AddDays(-3).AddSeconds(-1), format)));
            Assert.AreEqual(1, user.CountStalePets());
            user.SetEntry(Pet(3, 0, 2, ""));
            user.SetEntry(Pet(4, 0, 100, ""));
            Assert.AreEqual(2, user.CountStalePets());
        }

        static int[] Ids(List<PetData> pets)
        {
            var ids = new List<int>();
            foreach (PetData pet in pets)
                ids.Add(pet.petId);
            return ids.ToArray();
        }
    }
}
