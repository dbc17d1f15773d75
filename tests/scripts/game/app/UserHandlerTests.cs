// The user module's replies: the own user and visits into their records, the
// balances and the gains shown, and the notices of the error codes.
using System.Collections;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class UserHandlerTests
    {
        const string Module = "user-tests";
        AppManager manager;
        IResponseHandler handler;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            manager.Handlers.Register(Module, typeof(UserResponseHandler));
            handler = manager.Handlers.GetHandler(Module);
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 500;
            UserDataManager.Instance.VisitedUserId = 0;
            ProgressTracker.Reset();
            PopupMsgManager.Instance.Clear();
            ToastTip.Shown.Clear();
            ItemNoticeWindow.Shown.Clear();
        }

        [TearDown]
        public void Shut()
        {
            UserDataManager.Instance.Clear();
            UserDataManager.Instance.SelfUserId = 0;
            UserDataManager.Instance.VisitedUserId = 0;
            ProgressTracker.Reset();
            GameWorld.Close(manager);
        }

        static T Reply<T>(string action, string status, params object[] result) where T : BaseDto, new()
        {
            var record = new T { ModuleName = Module, ActionName = action, Param = new ParamObject() };
            record.Param.SetResult(GameProtocolTable.StatusKey, status);
            for (int i = 0; i < result.Length; i += 2)
                record.Param.SetResult(result[i], result[i + 1]);
            return record;
        }

        static Hashtable User(int id) { return new Hashtable { { GameProtocolTable.UserIdKey, id.ToString() }, { GameProtocolTable.UserKindKey, "2" } }; }

        static Hashtable Wallet(int coins, int second, int bonus)
        {
            return new Hashtable { { GameProtocolTable.WalletCoinsKey, coins.ToString() },
                { GameProtocolTable.WalletSecondCurrencyKey, second.ToString() }, { GameProtocolTable.WalletBonusCoinsKey, bonus.ToString() } };
        }

        [Test]
        public void LoadingTheOwnUserFillsItsRecordAndWallet()
        {
            var record = Reply<BaseDto>(GameProtocolTable.A1, GameProtocolTable.SuccessStatus, GameProtocolTable.UserEntryKey, User(500),
                GameProtocolTable.UserWalletKey, Wallet(30, 4, 2));
            handler.HandleResponse(record);
            UserData own = UserDataManager.Instance.GetSelfUser();
            Assert.AreEqual(2, own.kind);
            Assert.AreEqual(30, own.wallet.coins);
            Assert.AreEqual(4, own.wallet.secondCurrency);
            Assert.AreEqual(6, ((object[])record.Args)[0]);
            Assert.AreEqual(500, record.UserId);
            Assert.AreEqual(500, UserDataManager.Instance.VisitedUserId);
        }

        [Test]
        public void AVisitMakesTheUserTheVisitedOne()
        {
            var record = Reply<VisitDto>(GameProtocolTable.A4, GameProtocolTable.SuccessStatus, GameProtocolTable.UserEntryKey, User(31),
                GameProtocolTable.UserWalletKey, Wallet(1, 1, 1));
            handler.HandleResponse(record);
            Assert.AreEqual(31, record.targetUserId);
            Assert.AreEqual(31, UserDataManager.Instance.LastVisitedUserId);
            Assert.AreEqual(31, UserDataManager.Instance.VisitedUserId);
            Assert.IsNull(UserDataManager.Instance.GetUser(31).wallet, "only the own user's balances are kept");
        }

        [Test]
        public void GainsShowOnlyTheBalancesThatRose()
        {
            handler.HandleResponse(Reply<BaseDto>(GameProtocolTable.A1, GameProtocolTable.SuccessStatus, GameProtocolTable.UserEntryKey,
                User(500), GameProtocolTable.UserWalletKey, Wallet(30, 4, 2)));
            handler.HandleResponse(Reply<BaseDto>(GameProtocolTable.C20, GameProtocolTable.SuccessStatus, GameProtocolTable.UserEntryKey,
                User(500), GameProtocolTable.UserWalletKey, Wallet(20, 4, 5)));
            CollectionAssert.AreEqual(new[] { GameProtocolTable.WalletBonusCoinsKey + " 3" }, ItemNoticeWindow.Shown);
            Assert.AreEqual(20, UserDataManager.Instance.GetSelfUser().wallet.coins);
        }

        [Test]
        public void UnknownActionsChangeNothing()
        {
            handler.HandleResponse(Reply<BaseDto>("zz", GameProtocolTable.SuccessStatus, GameProtocolTable.UserEntryKey, User(500)));
            Assert.IsNull(UserDataManager.Instance.GetSelfUser());
        }

        // error code, the text shown (null: none).
        public static readonly object[] RewardErrorCases = {
            new object[] { 5, "MiniGames.0762" }, new object[] { 3, "MiniGames.0762" }, new object[] { 9, "MiniGames.0764" },
            new object[] { 7, null },
        };

        [TestCaseSource("RewardErrorCases")]
        public void RewardErrorsShowTheirNotices(int code, string shown)
        {
            handler.HandleResponse(Reply<BaseDto>(GameProtocolTable.C26, GameProtocolTable.ErrorStatus, GameProtocolTable.DetailKey, code));
            PopupEntry popup = PopupMsgManager.Instance.Last;
            if (shown == null)
                Assert.IsNull(popup);
            else
                Assert.AreEqual(LocalizedText.LookupText(shown), popup.Text);
        }

        // whether the visited user is related, the task events of the visit.
        [TestCase(true, new[] { 62, 53 })]
        [TestCase(false, new[] { 53 })]
        public void AVisitCountsOnceAndARelatedVisitFirst(bool related, int[] events)
        {
            TaskManager.Instance.Clear();
            RelationManager.Instance.Clear();
            if (related)
                RelationManager.Instance.RelationIds.Add(31);
            handler.HandleResponse(Reply<VisitDto>(GameProtocolTable.A4, GameProtocolTable.SuccessStatus, GameProtocolTable.UserEntryKey, User(31),
                GameProtocolTable.ReplyPetsKey, new Hashtable { { "a", new Hashtable { { GameProtocolTable.PetIdKey, "9" }, { GameProtocolTable.PetOwnerKey, "31" },
                    { GameProtocolTable.PetStateKey, "1" } } } }));
            CollectionAssert.AreEqual(events, TaskManager.Instance.Reported());
            Assert.IsTrue(UserDataManager.Instance.GetUser(31).HasPet(9), "the reply's pets join the user");
            Assert.IsTrue(MiniGameManager.Instance.PetBusy[9], "another owner's pet in state 1 is busy");
            RelationManager.Instance.Clear();
            TaskManager.Instance.Clear();
            MiniGameManager.Instance.Clear();
        }

        [Test]
        public void PetStatsSkipUnknownPetsAndSetTheOwnUsersValues()
        {
            PetDataManager.Instance.Clear();
            handler.HandleResponse(Reply<BaseDto>(GameProtocolTable.A1, GameProtocolTable.SuccessStatus, GameProtocolTable.UserEntryKey, User(500)));
            PetDataManager.Instance.ParsePet(new Hashtable { { GameProtocolTable.PetIdKey, "8" } }, true);
            handler.HandleResponse(Reply<BaseDto>(GameProtocolTable.C14, GameProtocolTable.SuccessStatus,
                GameProtocolTable.PetEntryKey, new Hashtable {
                    { "a", new Hashtable { { GameProtocolTable.PetIdKey, "7" }, { GameProtocolTable.PetLevelKey, "5" } } },
                    { "b", new Hashtable { { GameProtocolTable.PetIdKey, "8" }, { GameProtocolTable.PetLevelKey, "6" }, { GameProtocolTable.PetGrowthKey, "2" } } },
                    { "c", "not a table" } },
                GameProtocolTable.UserEntryKey, new Hashtable { { GameProtocolTable.UserLevelKey, "12" }, { GameProtocolTable.UserCountKey, "3" } },
                GameProtocolTable.OwnValueKeys[4], "44"));
            PetData pet = PetDataManager.Instance.GetPet(8);
            Assert.AreEqual(6, pet.level);
            Assert.AreEqual(2, pet.growthStage);
            Assert.IsNull(PetDataManager.Instance.GetPet(7));
            UserData self = UserDataManager.Instance.GetSelfUser();
            Assert.AreEqual(12, self.Level);
            Assert.AreEqual(3, self.notifiedCount);
            Assert.AreEqual(44, self.replyValues[4]);
            PetDataManager.Instance.Clear();
        }
    }
}
