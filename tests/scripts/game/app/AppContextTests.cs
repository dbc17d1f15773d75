// The application context, the scene table, the channel's notice and logo, and the
// named entries.
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class AppContextTests
    {
        AppManager manager;

        [SetUp]
        public void Open() { manager = GameWorld.NewManager(null); }

        [TearDown]
        public void Shut() { GameWorld.Close(manager); }

        [Test]
        public void TheContextReachesTheManagersParts()
        {
            Assert.AreSame(manager, AppContext.GetManager());
            Assert.AreSame(manager.Services, AppContext.GetServices());
            Assert.AreSame(manager.Dtos, AppContext.GetDtoFactory());
            Assert.AreSame(manager.Handlers, AppContext.GetHandlers());
        }

        [Test]
        public void TheSceneTableHoldsTwelveScenes()
        {
            var table = new SceneTable();
            foreach (int id in new[] { 0, 3, 14 })
                Assert.IsNull(table.GetEntry(id));
            var street = new HashSet<SceneEntry>();
            foreach (int id in new[] { 2, 4, 5, 6 })
            {
                street.Add(table.GetEntry(id));
                Assert.AreEqual(SceneTable.StreetLevel, table.GetEntry(id).LevelName);
            }
            Assert.AreEqual(4, street.Count);
            for (int id = 7; id <= 13; id++)
                Assert.IsNotNull(table.GetEntry(id));
        }

        [Test]
        public void ASwitchLeavesThenLoadsThenEnters()
        {
            var table = new SceneTable();
            var order = new List<string>();
            table.GetEntry(2).onLeave = () => order.Add("leave 2");
            table.GetEntry(7).onEnter = () => order.Add("enter 7");
            table.SwitchScene(1, 3);
            CollectionAssert.IsEmpty(order);
            table.SwitchScene(2, 7);
            CollectionAssert.AreEqual(new[] { "leave 2", "enter 7" }, order);
            table.SwitchScene(3, 2);
            Assert.AreEqual(2, order.Count);
        }

        [Test]
        public void ThePaymentNoticeSendsOnlyWhenPressed()
        {
            PopupMsgManager.Instance.Clear();
            ChannelUiUtil.ShowPaymentNotice(null);
            Assert.AreEqual(LocalLang.A.Text0032, PopupMsgManager.Instance.Last.Text);
            ChannelUiUtil.ShowPaymentNotice("");
            Assert.AreEqual(LocalLang.A.Text0032, PopupMsgManager.Instance.Last.Text);
            ChannelUiUtil.ShowPaymentNotice("try later");
            Assert.AreEqual("try later", PopupMsgManager.Instance.Last.Text);
            Assert.AreEqual(0, manager.Http.QueuedCount);
            PopupMsgManager.Instance.Press(0);
            Assert.AreEqual(1, manager.Http.QueuedCount);
        }

        [Test]
        public void TheChannelLogoFollowsTheChannel()
        {
            var holder = new GameObject("logo");
            try
            {
                Assert.AreEqual("logo_store", ChannelUiUtil.SetChannelLogo(holder.transform));
                Assert.IsNull(ChannelUiUtil.SetChannelLogo(null));
            }
            finally
            {
                Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void EntriesAreEqualByIdAlone()
        {
            var a = new NamedIdEntry { Name = "a", Id = 3, Value = 1 };
            var b = new NamedIdEntry { Name = "b", Id = 3, Value = 2 };
            Assert.IsTrue(a.Equals(b));
            Assert.IsFalse(a.Equals(new NamedIdEntry { Id = 4 }));
            Assert.IsFalse(a.Equals(null));
            Assert.IsFalse(a.Equals("3"));
            Assert.AreEqual("entry 3 name a value 1", a.ToString());
        }
    }
}
