// The pet modules' replies: pet lists and single pets, the birth state and
// result, and pairing with the task events it reports and its error notices.
using System.Collections;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class PetHandlerTests
    {
        AppManager manager;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            manager.Handlers.Register("petinfo-tests", typeof(PetInfoResponseHandler));
            manager.Handlers.Register("petbirth-tests", typeof(PetBirthResponseHandler));
            manager.Handlers.Register("petpair-tests", typeof(PetPairResponseHandler));
            ClearManagers();
            UserDataManager.Instance.SelfUserId = 500;
            TestItems.Configure("i1", "i7", "a", "b", "c", "x", "bed", "bed0", "bed1", "bed2", "old", "2A100005");
        }

        [TearDown]
        public void Shut()
        {
            ClearManagers();
            UserDataManager.Instance.SelfUserId = 0;
            GameWorld.Close(manager);
        }

        static void ClearManagers()
        {
            UserDataManager.Instance.Clear();
            PetDataManager.Instance.Clear();
            PetInfoManager.Instance.Clear();
            PetBirthManager.Instance.Clear();
            PetPairManager.Instance.Clear();
            TaskManager.Instance.Clear();
            BagManager.Instance.Clear();
            PopupMsgManager.Instance.Clear();
        }

        void Deliver(BaseDto record) { manager.Handlers.GetHandler(record.ModuleName).HandleResponse(record); }

        static T Reply<T>(string module, string action, string status, int detail, params object[] result) where T : BaseDto, new()
        {
            var record = new T { ModuleName = module + "-tests", ActionName = action, Param = new ParamObject() };
            record.Param.SetResult(G.StatusKey, status);
            record.Param.SetResult(G.DetailKey, detail);
            for (int i = 0; i < result.Length; i += 2)
                record.Param.SetResult(result[i], result[i + 1]);
            return record;
        }

        static Hashtable Pet(int id, int counter)
        {
            return new Hashtable { { G.PetIdKey, id.ToString() }, { G.PetCounterKey, counter.ToString() }, { G.PetNameKey, CommonUtil.EncodeBase64("p" + id) } };
        }

        [Test]
        public void ASinglePetLandsInTheAskingRecordOnly()
        {
            var query = Reply<PetQueryDto>("petinfo", G.C2, G.SuccessStatus, 0, G.PetEntryKey, Pet(7, 1));
            Deliver(query);
            Assert.AreEqual("p7", query.pet.name);
            Deliver(Reply<BaseDto>("petinfo", G.C2, G.SuccessStatus, 0, G.PetEntryKey, Pet(8, 1)));
            Assert.AreEqual("p8", PetDataManager.Instance.GetPet(8).name, "another kind still parses the pet");
        }

        [Test]
        public void APetListIsFiledByItsKeys()
        {
            Deliver(Reply<BaseDto>("petinfo", G.C1, G.SuccessStatus, 0, G.PetInfoListKey,
                new Hashtable { { "3", Pet(30, 0) }, { "x", Pet(31, 0) }, { "4", "not a pet" } }));
            Assert.AreEqual(30, PetInfoManager.Instance.GetInfo(3).petId);
            Assert.IsNull(PetInfoManager.Instance.GetInfo(4));
        }

        [Test]
        public void BirthRepliesKeepTheStateAndTheResult()
        {
            var state = new Hashtable { { "step", "2" } };
            Deliver(Reply<BaseDto>("petbirth", G.C1, G.SuccessStatus, 0, G.PetBirthStateKey, state));
            Assert.AreSame(state, PetBirthManager.Instance.State);
            Deliver(Reply<BaseDto>("petbirth", G.C2, G.SuccessStatus, 0, G.PetEntryKey, Pet(9, 0), G.UserEntryKey,
                new Hashtable { { G.UserIdKey, "77" } }));
            Assert.AreEqual(9, PetBirthManager.Instance.ResultPet.petId);
            Assert.AreEqual(77, PetBirthManager.Instance.ResultUser.id);
            Deliver(Reply<BaseDto>("petbirth", G.C4, G.SuccessStatus, 0, G.PetBirthStateKey, new Hashtable()));
            Assert.AreSame(state, PetBirthManager.Instance.State, "the last action changes nothing");
        }

        // action, pet's counter, record has a partner, task events reported in order.
        public static readonly object[] PairCases = {
            new object[] { G.C3, 4320, true, new[] { 22, 20, 14 } }, new object[] { G.C3, 4321, true, new[] { 20, 14 } },
            new object[] { G.C6, 10, false, new[] { 21, 14 } }, new object[] { G.C19, 10, true, new[] { 22, 23, 14 } },
            new object[] { G.C2, 4321, true, new[] { 14 } }, new object[] { G.C5, 4321, true, new[] { 14 } },
            new object[] { G.C21, 4321, true, new[] { 14 } },
        };

        [TestCaseSource("PairCases")]
        public void EveryPairingReplyEndsWithItsTaskEvent(string action, int counter, bool partner, int[] events)
        {
            var record = Reply<PetPairDto>("petpair", action, G.SuccessStatus, 0, G.PetEntryKey, Pet(5, counter), G.PetIdKey, "5",
                G.ItemListKey, new ArrayList { new Hashtable { { G.ItemIdKey, "i1" } } });
            if (partner)
                record.partner = new PetData { petId = 6 };
            Deliver(record);
            CollectionAssert.AreEqual(events, TaskManager.Instance.Reported());
            Assert.AreEqual(1, BagManager.Instance.Items().Length);
        }

        [Test]
        public void ARecordOfAnotherKindHasNoPartner()
        {
            Deliver(Reply<BaseDto>("petpair", G.C3, G.SuccessStatus, 0, G.PetEntryKey, Pet(5, 1), G.PetIdKey, "5"));
            CollectionAssert.AreEqual(new[] { 20, 14 }, TaskManager.Instance.Reported());
        }

        [Test]
        public void PairsLoadAndAnOwnPetsEntryUpdatesItsPair()
        {
            Deliver(Reply<BaseDto>("petpair", G.C1, G.SuccessStatus, 0, G.PetPairTableKey, new ArrayList {
                new Hashtable { { G.PetPairFirstKey, "1" }, { G.PetPairSecondKey, "2" }, { G.PetPairStateKey, "4" } } }));
            Assert.AreEqual(4, PetPairManager.Instance.GetPair(1).stateCode);
            var entry = new Hashtable { { G.PetPairFirstKey, "1" }, { G.PetPairSecondKey, "2" }, { G.PetPairStateKey, "9" } };
            Deliver(Reply<BaseDto>("petpair", G.C9, G.SuccessStatus, 0, G.PetPairEntryKey, entry));
            Assert.AreEqual(4, PetPairManager.Instance.GetPair(1).stateCode, "pet 1 is not the own user's");
            UserData own = UserDataManager.Instance.ParseUser(new Hashtable { { G.UserIdKey, "500" } }, true);
            own.SetEntry(new PetData { petId = 1, ownerId = 500 });
            Deliver(Reply<BaseDto>("petpair", G.C9, G.SuccessStatus, 0, G.PetPairEntryKey, entry));
            Assert.AreEqual(9, PetPairManager.Instance.GetPair(1).stateCode);
        }

        [Test]
        public void APairRecordIsKeptWithItsPartner()
        {
            var record = Reply<PetPairDto>("petpair", G.C4, G.SuccessStatus, 0);
            record.pair = new PetPairData { first = new PetData { petId = 3 } };
            record.partner = new PetData { petId = 4 };
            Deliver(record);
            Assert.AreEqual(4, PetPairManager.Instance.GetPair(3).GetSecondPet().petId);
            Deliver(Reply<BaseDto>("petpair", G.C4, G.SuccessStatus, 0));
            CollectionAssert.IsEmpty(TaskManager.Instance.Reported());
        }

        // result code, the text key shown (null: none).
        public static readonly object[] ErrorCases = {
            new object[] { 0, "Street.0413" }, new object[] { 2, "Street.0415" }, new object[] { 3, null },
            new object[] { 7, "Street.0420" }, new object[] { 8, "MainUI.0422" }, new object[] { 9, "MainUI.0421" },
            new object[] { 11, "PetBirth.0692" }, new object[] { 12, null }, new object[] { -1, null },
        };

        [TestCaseSource("ErrorCases")]
        public void APairingErrorShowsItsNoticeAndStillAppliesTheState(int code, string key)
        {
            Deliver(Reply<PetPairDto>("petpair", G.C4, G.ErrorStatus, code, G.PetEntryKey, Pet(5, 1)));
            if (key == null)
                Assert.IsNull(PopupMsgManager.Instance.Last);
            else
                Assert.AreEqual(LocalizedText.LookupText(key), PopupMsgManager.Instance.Last.Text);
            CollectionAssert.AreEqual(new[] { 14 }, TaskManager.Instance.Reported());
            Assert.IsNotNull(PetDataManager.Instance.GetPet(5));
        }

        [Test]
        public void UnknownActionsChangeNothing()
        {
            foreach (string module in new[] { "petinfo", "petbirth", "petpair" })
                Deliver(Reply<BaseDto>(module, "zz", G.SuccessStatus, 0, G.PetEntryKey, Pet(5, 1)));
            Assert.IsNull(PetDataManager.Instance.GetPet(5));
            CollectionAssert.IsEmpty(TaskManager.Instance.Reported());
        }
    }
}
