// The visit requests of the user registry against the loopback game server: a pet
// of the home shown now gets a toast and sends nothing; another user's pet sends a
// visit that names the pet, not the user. The stored sign-in texts are those of
// the sealed login store.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class UserVisitTests
    {
        const int Self = 500;
        const int Other = 31;
        GameServerPeer server;
        AppManager manager;
        System.Func<System.DateTime> savedClock;

        static UserDataManager Users { get { return UserDataManager.Instance; } }

        [SetUp]
        public void Open()
        {
            server = new GameServerPeer();
            manager = GameWorld.NewManager(server);
            // The service spaces visits two seconds from its start; the clock moves past that.
            savedClock = CommonUtil.LocalClock;
            System.DateTime start = savedClock();
            CommonUtil.LocalClock = () => start;
            manager.GetService<UserService>();
            System.Func<System.DateTime> clock = savedClock;
            CommonUtil.LocalClock = () => clock().AddSeconds(10);
            Users.Clear();
            Users.SelfUserId = Self;
            Users.SetVisitedUserId(Self);
            var self = new UserData();
            self.SetIdText(Self.ToString());
            self.pets[7] = new PetData { petId = 7, place = 2, condition = 100 };
            Users.SetSelfUser(self);
            SceneStage.Instance = new SceneStage();
            GameSceneRoot.SceneKind = 1;
            ToastTip.Shown.Clear();
        }

        [TearDown]
        public void Shut()
        {
            SceneStage.Instance = null;
            GameSceneRoot.SceneKind = 0;
            Users.Clear();
            Users.SelfUserId = 0;
            Users.VisitedUserId = 0;
            ToastTip.Shown.Clear();
            CommonUtil.LocalClock = savedClock;
            GameWorld.Close(manager);
            server.Dispose();
        }

        // The peer's visit line; a loaded machine may take a while to carry it.
        string VisitLine()
        {
            string line = null;
            Assert.IsTrue(GameFrames.UntilWithin(() => (line = server.Take("visit ")) != null, 20000, manager), "no visit reached the peer");
            return line;
        }

        [Test]
        public void AnOwnPetGetsAToastAndAnotherUsersPetAVisit()
        {
            int pending = manager.Requests.PendingCount;
            Users.RequestVisitWithToast(7);
            CollectionAssert.AreEqual(new[] { LocalLang.MainUI.Text0456 }, ToastTip.Shown);
            Assert.AreEqual(pending, manager.Requests.PendingCount, "nothing sent");
            Users.RequestVisitWithToast(4242);
            Assert.AreEqual("visit user - pet 4242", VisitLine());
        }

        [Test]
        public void AVisitOfAUserNamesTheUser()
        {
            Assert.IsFalse(Users.RequestVisit(Self), "not oneself");
            Assert.IsTrue(Users.RequestVisit(Other));
            Assert.AreEqual("visit user " + Other + " pet -", VisitLine());
        }

        [Test]
        public void TheStoredLoginTextsAreTheSealedStoresOnly()
        {
            LoginStore.Clear();
            Assert.IsFalse(UserDataManager.HasStoredLoginTexts());
            LoginStore.Remember("mia", "");
            Assert.IsFalse(UserDataManager.HasStoredLoginTexts());
            LoginStore.Remember("mia", "pw-7f3a");
            Assert.IsTrue(UserDataManager.HasStoredLoginTexts());
            LoginStore.Clear();
        }
    }
}
