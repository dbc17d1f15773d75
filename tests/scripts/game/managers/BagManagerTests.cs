// The bag: own items in every index as one object, a repeated arrival updating
// it in place, other users' bags cached up to ten, page capacities, the counts
// and the room for new items.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class BagManagerTests
    {
        const string Self = "500";
        // Category 1 kind 3 on pages (1, 2) and (3, 4); category 4 kind 1 on (5, 0);
        // category 2 kind 5, counted, on (6, 1).
        const string Hat = "10300001";
        const string Chair = "40100001";
        const string Food = "20500001";
        static readonly DateTime Now = new DateTime(2026, 5, 1, 12, 0, 0);
        DateTime savedServerTime;
        Func<DateTime> savedClock;

        static BagManager Bag { get { return BagManager.Instance; } }

        [SetUp]
        public void Open()
        {
            savedServerTime = RecordBase.ServerTime;
            RecordBase.ServerTime = Now;
            savedClock = CommonUtil.LocalClock;
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 500;
            UserDataManager.Instance.VisitedUserId = 500;
            ItemConfigManager.Instance.Clear();
            ItemConfigManager.Instance.LoadItemConfigs("<items>"
                + "<i id=\"" + Hat + "\" pages=\"1_2,3_4\" days=\"10\" spec=\"0_2_0_0\"/>"
                + "<i id=\"" + Chair + "\" pages=\"5_0\" param=\"4\" days=\"10\"/>"
                + "<i id=\"" + Food + "\" pages=\"6_1\" countmode=\"2\" stack=\"8\"/></items>");
            Bag.Clear();
            ProgressTracker.Reset();
        }

        [TearDown]
        public void Shut()
        {
            RecordBase.ServerTime = savedServerTime;
            CommonUtil.LocalClock = savedClock;
            Bag.Clear();
            ItemConfigManager.Instance.Clear();
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 0;
            UserDataManager.Instance.VisitedUserId = 0;
            ProgressTracker.Reset();
        }

        static Hashtable Item(string id, int uid, params object[] fields)
        {
            var item = new Hashtable { { G.ItemIdKey, id }, { G.ItemNumberKey, uid.ToString() } };
            for (int i = 0; i < fields.Length; i += 2)
                item[fields[i]] = fields[i + 1].ToString();
            return item;
        }

        static IEnumerable<List<BagItem>> EveryOwnIndex(BagItem item)
        {
            yield return Bag.OwnItems;
            yield return Bag.GetItems(Self, item.Category, item.Kind);
            yield return Bag.GetCategoryItems(Self, item.Category);
            foreach (IntPair page in item.config.kindRefs)
                yield return Bag.GetItemsByPage(Self, page.First, page.Second);
        }

        [Test]
        public void ATwiceParsedItemIsOneObjectWithTheNewerFieldsInEveryIndex()
        {
            Bag.ParseItemList(new ArrayList { Item(Hat, 7, G.ItemExpiryKey, "2026-05-06 12:00:00", G.ItemPetKey, 3) }, Self);
            BagItem first = Bag.GetItemByKey(Hat + "_7");
            Assert.AreEqual(0.5f, first.fillRatio, 1e-6f, "five of ten days left");
            Bag.ParseItemList(new ArrayList { Item(Hat, 7, G.ItemExpiryKey, "2026-05-09 12:00:00", G.ItemCountKey, 4, G.ItemInfoKey, "newer") }, Self);
            BagItem second = Bag.GetItemByIdAndUid(Hat, 7);
            Assert.AreSame(first, second);
            Assert.AreEqual(new object[] { 4, "newer", 0, 3 }, new object[] { second.count, second.infoText, second.petId, second.previousPetId });
            foreach (List<BagItem> index in EveryOwnIndex(first))
            {
                Assert.AreEqual(1, index.Count);
                Assert.AreSame(first, index[0]);
            }
            Assert.AreEqual(4, Bag.GetItemsByPage(Self, 3, 4)[0].count);
        }

        [Test]
        public void TheEleventhOtherBagEvictsTheEarliest()
        {
            DateTime start = Now;
            for (int user = 1; user <= 11; user++)
            {
                DateTime at = start.AddSeconds(user);
                CommonUtil.LocalClock = () => at;
                Bag.ParseItemList(new ArrayList { Item(Chair, user) }, user.ToString());
            }
            Assert.AreEqual(10, Bag.OtherBags.Count);
            Assert.IsNull(Bag.GetCategoryItems("1", 4), "the first bag went");
            Assert.AreEqual(1, Bag.GetCategoryItems("11", 4).Count);
            Assert.AreEqual(0, Bag.OwnItems.Count);
            Bag.ParseItemList(new ArrayList { Item(Chair, 2), Item(Chair, 2), Item(Hat, 3) }, "2");
            Assert.AreEqual(2, Bag.GetCategoryItems("2", 4).Count, "the list rebuilds the bag; a repeat is one item");
            Assert.AreEqual(0, Bag.GetItems("2", 1, 9).Count);
            Assert.IsNull(Bag.GetItems("1", 1, 3));
            Assert.AreEqual(1, Bag.GetItemsByPage("2", 3, 4).Count);
            Assert.IsNotNull(Bag.GetOwnerItemByKey("2", Chair + "_2"));
        }

        [Test]
        public void ExpiredOtherItemsAreSkippedAndOwnPlacementFourIsCleared()
        {
            Bag.ParseItemList(new ArrayList { Item(Chair, 1, G.ItemExpiryKey, "2026-04-01 00:00:00"), Item(Chair, 2, G.ItemPlacedKey, 4) }, "9");
            Assert.AreEqual(1, Bag.GetCategoryItems("9", 4).Count);
            Assert.AreEqual(4, Bag.GetOwnerItemByKey("9", Chair + "_2").placementState);
            Bag.ParseItemList(new ArrayList { Item(Chair, 1, G.ItemExpiryKey, "2026-04-01 00:00:00"), Item(Chair, 2, G.ItemPlacedKey, 4),
                Item("unconfigured", 3), "not an item" }, Self);
            Assert.AreEqual(2, Bag.OwnItems.Count, "an own expired item stays");
            Assert.AreEqual(0, Bag.GetItemByKey(Chair + "_2").placementState);
            Assert.AreEqual(2, Bag.GetItemsByPlacement(Self, 0).Count);
        }

        [Test]
        public void PagesNeverSentHoldFifteen()
        {
            Assert.AreEqual(15, Bag.GetCapacity(1, 2));
            Bag.LoadCapacities(new Hashtable { { "1_2", "20" }, { "3_4", "16" } });
            Assert.AreEqual(new[] { 20, 16, 15, 15 }, new[] { Bag.GetCapacity(1, 2), Bag.GetCapacity(3, 4), Bag.GetCapacity(1, 3), Bag.GetCapacity(2, 2) });
            Assert.AreEqual(0, Bag.CapacityGainTotal);
            Assert.IsNull(Bag.GetItems(Self, 7, 0), "an own category never filled");
            Assert.AreEqual(0, Bag.GetItemsByPage(Self, 9, 9).Count);
        }

        [Test]
        public void RoomCountsAndRemoval()
        {
            var hats = new ArrayList();
            for (int uid = 1; uid <= 14; uid++)
                hats.Add(Item(Hat, uid));
            Bag.ParseItemList(hats, Self);
            Assert.AreEqual(14, Bag.GetOwnedCount(Hat));
            Assert.IsTrue(Bag.CanHold(Hat, 1));
            Assert.IsFalse(Bag.CanHold(Hat, 2));
            BagItem probe = Bag.AddItemFromServer(Item(Hat, 99), Self);
            Assert.AreEqual(0, Bag.CheckCanAdd(probe, 1));
            PopupMsgManager.Instance.Clear();
            Assert.AreEqual(9, Bag.CheckCanAdd(probe, 2));
            Assert.AreEqual(1, PopupMsgManager.Instance.Shown.Count);
            Assert.AreEqual(10, Bag.CheckCanAdd(null, 1));
            Bag.ParseItemList(new ArrayList { Item(Food, 1, G.ItemCountKey, 6, G.ItemStackStateKey, 1) }, Self);
            Assert.AreEqual(6, Bag.GetOwnedCount(Food));
            Assert.AreEqual(0.75f, Bag.GetItemByKey(Food + "_1").fillRatio);

            int removals = 0;
            Bag.ItemsRemoved += () => removals++;
            BagItem other = Bag.AddItemFromServer(Item(Hat, 5), Self);
            BagItem stored = Bag.GetItemByKey(Hat + "_5");
            Assert.AreNotSame(stored, other);
            Bag.RemoveItem(other);
            Assert.IsNull(Bag.GetItemByKey(Hat + "_5"));
            Assert.IsFalse(Bag.OwnItems.Contains(stored), "the stored object of the key went");
            Assert.AreEqual(13, Bag.GetItemsByPage(Self, 3, 4).Count);
            Bag.ConsumeItem(Bag.GetItemByKey(Food + "_1"), 5);
            Assert.AreEqual(1, Bag.GetOwnedCount(Food));
            Bag.ConsumeOne(Bag.GetItemByKey(Food + "_1"));
            Assert.IsFalse(Bag.HasItem(Food));
            Assert.IsFalse(Bag.HasCategory(7));
            Assert.AreEqual(2, removals);
            Assert.Throws<InvalidOperationException>(() => Bag.MergeItem(other, "9"));
        }

        [Test]
        public void WornWearablesGroupUnderTheirPet()
        {
            Bag.ParseItemList(new ArrayList { Item(Hat, 1, G.ItemPetKey, 7), Item(Hat, 2, G.ItemPetKey, 7, G.ItemExpiryKey, "2026-04-01 00:00:00") }, Self);
            var pet = new PetData { petId = 7, ownerId = 500 };
            List<BagItem> worn = Bag.GetPetItems(pet);
            Assert.AreEqual(1, worn.Count);
            Assert.AreEqual(Hat + "_1", worn[0].key);
            Assert.AreEqual(3, Bag.WornKinds[3], "a slotted wearable's kind");
        }
    }
}
