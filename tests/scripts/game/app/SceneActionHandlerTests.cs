// The shared scene's action replies, and the start-up registration of every
// feature module's handler.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using G = GameProtocolTable;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class SceneActionHandlerTests
    {
        AppManager manager;

        [SetUp]
        public void Open()
        {
            manager = HandlerFixture.Open(FeatureHandlers.RegisterAll, UserDataManager.Instance.Clear);
            SceneActionWindow.Clear();
            SceneInteraction.Instance.Clear();
            SceneItemTable.Clear();
        }

        [TearDown]
        public void Shut()
        {
            SceneItemTable.Clear();
            HandlerFixture.Shut(manager);
        }

        void Deliver(string action, object entry) { Replies.Deliver(manager, Replies.Make<BaseDto>(G.SceneActionModule, action, G.SuccessStatus, 0, G.SceneEntryKey, entry)); }

        static Hashtable Act(int actor, int target) { return new Hashtable { { G.SceneActorKey, actor }, { G.TargetUserKey, target } }; }

        // action, actor, target, the window handler reached (null: none).
        public static readonly object[] DeliveryCases = {
            new object[] { G.C17, 500, 7, null }, new object[] { G.C17, 7, 500, G.C17 }, new object[] { G.C18, 500, 7, null },
            new object[] { G.C18, 7, 8, G.C18 }, new object[] { G.C15, 7, 8, null }, new object[] { G.C15, 7, 500, G.C15 },
            new object[] { G.C16, 7, 500, G.C15 }, new object[] { G.C4, 7, 8, G.C4 }, new object[] { G.C9, 7, 8, G.C9 },
            new object[] { G.C14, 7, 8, SceneActionWindow.SecondWindow }, new object[] { "unknown", 7, 8, null },
        };

        [TestCaseSource("DeliveryCases")]
        public void OwnActionsAreNotShownBackAndPairActionsNeedTheOwnTarget(string action, int actor, int target, string reached)
        {
            Deliver(action, Act(actor, target));
            CollectionAssert.AreEqual(reached == null ? new string[0] : new[] { reached }, SceneActionWindow.Shown);
        }

        [Test]
        public void TheOwnUserIsNeverListedAsAnotherPlayer()
        {
            Deliver(G.C3, new Hashtable { { "500", 1 } });
            Assert.AreEqual(0, SceneActionWindow.UsersShown.Count);
            Deliver(G.C3, new Hashtable { { "500", 1 }, { "9", 1 } });
            CollectionAssert.AreEqual(new[] { "9" }, SceneActionWindow.UsersShown);
        }

        [Test]
        public void TheUserListMarksEveryoneAndKeepsTheOwnRecord()
        {
            UserData self = UserDataManager.Instance.ParseUser(new Hashtable { { G.UserIdKey, 500 } }, true);
            Deliver(G.C5, new Hashtable { { "a", new Hashtable { { G.UserIdKey, 500 }, { G.SceneIntKey, 3 } } },
                { "b", new Hashtable { { G.UserIdKey, 9 } } }, { "c", "no user" } });
            CollectionAssert.AreEquivalent(new[] { 500, 9 }, SceneInteraction.Instance.PresentUsers);
            Assert.AreEqual(3, self.sceneValue);
            CollectionAssert.AreEqual(new[] { G.C5 }, SceneActionWindow.Shown);
        }

        [Test]
        public void AnEmptyItemTableGivesEveryConfiguredItemInOrder()
        {
            SceneItemTable.Put(new SceneItem { id = 5, order = 2, count = 1 });
            SceneItemTable.Put(new SceneItem { id = 6, order = 1 });
            SceneItemTable.Put(new SceneItem { id = 7, order = 2 });
            List<SceneItem> all = SceneActionResponseHandler.BuildItemList(new Hashtable());
            CollectionAssert.AreEqual(new[] { 6, 5, 7 }, all.ConvertAll(item => item.id));
            Assert.AreEqual(1, all[1].count);
            List<SceneItem> counted = SceneActionResponseHandler.BuildItemList(new Hashtable { { "7", 4 }, { "99", 1 } });
            Assert.AreEqual(4, counted.Find(item => item.id == 7).count);
            Assert.AreEqual(3, counted.Count);
        }

        [Test]
        public void EveryFeatureHandlerIsRegisteredOnceAndEveryServiceModuleIsAnswered()
        {
            var types = new List<Type>();
            for (int i = 1; i < 68; i += 2)
                types.Add((Type)FeatureHandlers.Catalogue[i]);
            Assert.AreEqual(34, new HashSet<Type>(types).Count, "the first 34 rows name 34 handlers");
            foreach (FieldInfo field in typeof(G).GetFields())
            {
                if (field.Name.Length != 3 || field.Name[0] != 'M')
                    continue;
                var module = (string)field.GetValue(null);
                Assert.IsNotNull(manager.Handlers.GetHandler(module), field.Name);
            }
            Assert.IsInstanceOf<WorldResponseHandler>(manager.Handlers.GetHandler(G.M20));
            Assert.AreSame(manager.Handlers.GetHandler(G.M20), manager.Handlers.GetHandler(G.M20));
        }
    }
}
