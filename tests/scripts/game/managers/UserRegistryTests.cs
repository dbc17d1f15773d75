// The user registry's own rules: the visited ids, spending with bonus coins, the
// own wallet from replies, the refusals of actions on other users, the pet check
// before an action at home, and the visit requests the loopback game server gets.
using System.Collections;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class UserRegistryTests
    {
        const int Self = 500;
        const int Other = 31;
        static UserDataManager Users { get { return UserDataManager.Instance; } }

        [SetUp]
        public void Reset()
        {
            Users.Clear();
            Users.SelfUserId = Self;
            Users.VisitedUserId = Self;
            Users.LastVisitedOtherUserId = 0;
            RelationManager.Instance.Kind3Ids.Clear();
            RelationManager.Instance.Kind4Ids.Clear();
            SceneStage.Instance = null;
            GameSceneRoot.SceneKind = 0;
            PopupMsgManager.Instance.Clear();
            ToastTip.Shown.Clear();
            lock (ItemNoticeWindow.Shown)
                ItemNoticeWindow.Shown.Clear();
            ProgressTracker.Reset();
        }

        [TearDown]
        public void Restore()
        {
            Users.Clear();
            Users.SelfUserId = 0;
            Users.VisitedUserId = 0;
            SceneStage.Instance = null;
            GameSceneRoot.SceneKind = 0;
            RelationManager.Instance.Kind3Ids.Clear();
            RelationManager.Instance.Kind4Ids.Clear();
            PopupMsgManager.Instance.Clear();
            ToastTip.Shown.Clear();
            ProgressTracker.Reset();
        }

        static UserData Registered(int id)
        {
            var user = new UserData();
            user.SetIdText(id.ToString());
            user.registered = true;
            Users.AddUser(id, user);
            return user;
        }

        static Hashtable UserObject(int id)
        {
            return new Hashtable { { GameProtocolTable.UserIdKey, id.ToString() }, { GameProtocolTable.UserValue4Key, "9" } };
        }

        [Test]
        public void VisitingOneselfKeepsTheLastOtherHome()
        {
            Users.SetVisitedUserId(Other);
            Assert.IsFalse(Users.IsAtHome());
            Users.SetVisitedUserId(Self);
            Assert.IsTrue(Users.IsAtHome());
            Assert.AreEqual(Other, Users.LastVisitedOtherUserId);
            Assert.IsTrue(Users.IsNotSelf(Other));
            Assert.IsFalse(Users.IsNotSelf(Self));
        }

        [TestCase(20, 0, 90)]
        [TestCase(0, 0, 70)]
        [TestCase(50, 20, 100)]
        public void SpendingTakesTheBonusCoinsFirst(int bonus, int bonusAfter, int coinsAfter)
        {
            UserData self = Registered(Self);
            self.wallet = new WalletData { coins = 100, bonusCoins = bonus };
            UserDataManager.SpendCoins(30);
            Assert.AreEqual(bonusAfter, self.wallet.bonusCoins);
            Assert.AreEqual(coinsAfter, self.wallet.coins);
        }

        [Test]
        public void BonusCoinsCountTowardsWhatTheUserCanAfford()
        {
            var user = new UserData { wallet = new WalletData { coins = 20, bonusCoins = 10 } };
            Assert.IsTrue(user.CanAfford(30));
            Assert.IsFalse(user.CanAfford(31));
        }

        [Test]
        public void AParseWithoutRegisterLeavesTheRegistryAndAnnouncesNothing()
        {
            Users.SetSelfUser(Registered(Self));
            UserData before = Users.GetSelfUser();
            UserData loose = Users.ParseUser(UserObject(Self), false);
            Assert.AreNotSame(before, loose);
            Assert.AreSame(before, Users.GetSelfUser());
            Assert.IsFalse(loose.IsLocalUser());
            Assert.IsNull(Users.ParseUser(null, true));
            Assert.IsNull(Users.GetUser(Other));
            Assert.IsFalse(Users.HasUser(Other));
        }

        static ParamObject WalletReply(int coins, int gems, int bonus)
        {
            var p = new ParamObject();
            p.SetResult(GameProtocolTable.UserWalletKey, new Hashtable {
                { GameProtocolTable.WalletCoinsKey, coins.ToString() }, { GameProtocolTable.WalletSecondCurrencyKey, gems.ToString() },
                { GameProtocolTable.WalletBonusCoinsKey, bonus.ToString() },
            });
            return p;
        }

        [Test]
        public void TheOwnWalletIsReplacedAndItsGainsAnnounced()
        {
            UserData self = Registered(Self);
            UserData other = Registered(Other);
            Users.ParseWallet(WalletReply(10, 2, 0), self, false);
            WalletData first = self.wallet;
            Assert.AreEqual(10, first.coins);
            CollectionAssert.IsEmpty(ItemNoticeWindow.Shown);
            Users.ParseWallet(WalletReply(15, 1, 4), self, true);
            Assert.AreNotSame(first, self.wallet);
            Assert.AreEqual(new[] { 15, 1, 4 }, new[] { self.wallet.coins, self.wallet.secondCurrency, self.wallet.bonusCoins });
            CollectionAssert.AreEqual(
                new[] { GameProtocolTable.WalletCoinsKey + " 5", GameProtocolTable.WalletBonusCoinsKey + " 4" }, ItemNoticeWindow.Shown);
            Users.ParseWallet(WalletReply(99, 99, 99), other, true);
            Assert.IsNull(other.wallet, "another user's wallet is not read");
            Users.ParseWallet(new ParamObject(), self, true);
            Assert.AreEqual(15, self.wallet.coins, "a reply without a wallet keeps the balances");
        }

        // The refusal table: relation kind, at home or away, stage open or not.
        [TestCase(Other, 3, true, false, false, "Shop.0241")]
        [TestCase(Other, 4, true, false, false, "Shop.0242")]
        [TestCase(Self, 0, true, false, false, "MainUI.0456")]
        [TestCase(Other, 0, false, true, false, "MainUI.0457")]
        [TestCase(Self, 0, false, false, false, null)]
        [TestCase(Other, 0, true, true, true, null)]
        [TestCase(Other, 0, false, false, true, null)]
        public void TheRefusalTable(int target, int relation, bool atHome, bool stage, bool allowed, string textKey)
        {
            if (relation == 3)
                RelationManager.Instance.Kind3Ids.Add(target);
            if (relation == 4)
                RelationManager.Instance.Kind4Ids.Add(target);
            Users.SetVisitedUserId(atHome ? Self : Other);
            SceneStage.Instance = stage ? new SceneStage() : null;
            string text;
            Assert.AreEqual(allowed, Users.GetRefusalText(target, out text));
            Assert.AreEqual(textKey == null ? null : LocalizedText.LookupText(textKey), text);
            Assert.AreEqual(allowed, Users.CanInteractWith(target));
            Assert.AreEqual(allowed, Users.TryInteractWith(target));
            Assert.AreEqual(text, PopupMsgManager.Instance.Last == null ? null : PopupMsgManager.Instance.Last.Text);
        }

        [Test]
        public void AnActionAtHomeNeedsAPetInFullCondition()
        {
            UserData self = Registered(Self);
            GameSceneRoot.SceneKind = 1;
            Assert.IsTrue(Users.CheckBusy(), "no pet at place 2");
            Assert.AreEqual(LocalLang.Street.Text0375, PopupMsgManager.Instance.Last.Text);
            self.pets[7] = new PetData { petId = 7, place = 2, name = "Rex", condition = 60 };
            Assert.IsTrue(Users.CheckBusy());
            Assert.AreSame(self.pets[7], self.SelectedPet);
            Assert.AreEqual(string.Format(LocalLang.StreetUI.Text0297, "Rex"), PopupMsgManager.Instance.Last.Text);
            self.pets[7].condition = 100;
            Assert.IsFalse(Users.CheckBusy());
            GameSceneRoot.SceneKind = 16;
            self.SelectedPet = null;
            Assert.IsFalse(Users.CheckBusy(), "not a home scene");
            GameSceneRoot.SceneKind = 1;
            Users.SetVisitedUserId(Other);
            Assert.IsFalse(Users.CheckBusy(), "away from home nothing is checked");
        }
    }
}
