// The feature services' request methods: every listed method sets its module and
// action texts and sends the way its list says; typed ones refuse other records;
// the idle sends are dropped while the manager waits; the visit and score rules.
using System;
using System.Collections;
using System.IO;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class FeatureServiceTests
    {
        const string Carried = "carried";
        const long FirstId = 90000;
        AppManager manager;
        Func<DateTime> savedClock;

        [SetUp]
        public void Open()
        {
            savedClock = CommonUtil.LocalClock;
            manager = GameWorld.NewManager(null);
            UserDataManager.Instance.SelfUserId = 500;
            IdCounter.Set(FirstId);
        }

        [TearDown]
        public void Shut()
        {
            CommonUtil.LocalClock = savedClock;
            UserDataManager.Instance.SelfUserId = 0;
            GameWorld.Close(manager);
        }

        static ArrayList Cases()
        {
            return (ArrayList)JsonUtil.Decode(File.ReadAllText(Environment.GetEnvironmentVariable("NORVA_FEATURE_SERVICE_CASES")));
        }

        object Service(string name)
        {
            Type type = typeof(BaseService).Assembly.GetType(name, true);
            return typeof(AppManager).GetMethod("GetService").MakeGenericMethod(type).Invoke(manager, null);
        }

        static string Text(string label)
        {
            return label == "-" ? Carried : (string)typeof(GameProtocolTable).GetField(label).GetValue(null);
        }

        static BaseDto NewRecord(string typed)
        {
            BaseDto record = typed == null ? new BaseDto() : (BaseDto)Activator.CreateInstance(typeof(BaseDto).Assembly.GetType(typed, true));
            record.ModuleName = Carried;
            record.ActionName = Carried;
            return record;
        }

        // Whether the call put the record on the wire.
        bool Call(object service, string method, BaseDto record)
        {
            long id = record.GetId();
            manager.Requests.Remove(record);
            try
            {
                service.GetType().GetMethod(method).Invoke(service, new object[] { record });
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
            return manager.Requests.Find(id) != null;
        }

        [Test]
        public void EveryMethodSetsItsTextsAndSendsAsListed()
        {
            var failures = new System.Collections.Generic.List<string>();
            int checkedMethods = 0;
            foreach (Hashtable entry in Cases())
            {
                if ((bool)entry["custom"] || (bool)entry["deferred"])
                    continue;
                string name = entry["service"] + "." + entry["method"];
                object service = Service((string)entry["service"]);
                string send = (string)entry["send"];
                var typed = entry["typed"] as string;
                manager.Waiting = send == "idle";
                BaseDto record = NewRecord(typed);
                bool sent = Call(service, (string)entry["method"], record);
                if (send == "idle")
                {
                    if (sent)
                        failures.Add(name + " went out while the manager waited");
                    manager.Waiting = false;
                    sent = Call(service, (string)entry["method"], record);
                }
                if (!sent)
                    failures.Add(name + " sent nothing");
                if (record.ModuleName != Text((string)entry["module"]) || record.ActionName != Text((string)entry["action"]))
                    failures.Add(name + " set " + record.ModuleName + "/" + record.ActionName);
                if (typed != null)
                {
                    try
                    {
                        Call(service, (string)entry["method"], typed == "FeatureRequest01" ? NewRecord("FeatureRequest02") : NewRecord("FeatureRequest01"));
                        failures.Add(name + " took a record of another type");
                    }
                    catch (InvalidCastException)
                    {
                    }
                }
                manager.Waiting = false;
                checkedMethods++;
            }
            Assert.Greater(checkedMethods, 150);
            CollectionAssert.IsEmpty(failures);
        }

        // method, state code, same gender, the action sent (null: nothing sent).
        public static readonly object[] PairCases = {
            new object[] { "RequestA16OrA3", 6, true, "A16" }, new object[] { "RequestA16OrA3", 3, false, "A16" },
            new object[] { "RequestA16OrA3", 3, true, "A3" }, new object[] { "RequestA16OrA3", 0, false, "A3" },
            new object[] { "RequestA7OrA4", 1, true, "A7" }, new object[] { "RequestA7OrA4", 2, false, "A4" },
            new object[] { "RequestA7OrA4", 4, false, "A7" }, new object[] { "RequestA7OrA4", 7, false, "-" },
            new object[] { "RequestA5OrA8", 101, false, "A5" }, new object[] { "RequestA5OrA8", 110, false, "A8" },
            new object[] { "RequestA5OrA8", 100, false, null }, new object[] { "RequestA6OrA9", 101, true, "A6" },
            new object[] { "RequestA6OrA9", 110, true, "A9" }, new object[] { "RequestA6OrA9", 0, true, null },
        };

        [TestCaseSource("PairCases")]
        public void PairRequestsTakeTheirActionFromThePair(string method, int state, bool sameGender, string sent)
        {
            var pair = new PetPairData { first = new PetData { gender = 1 }, second = new PetData { gender = sameGender ? 1 : 2 }, stateCode = state };
            var record = new FeatureRequest15 { par2 = pair, ActionName = Carried };
            bool went = Call(Service("PetPairService"), method, record);
            Assert.AreEqual(sent != null, went);
            if (sent != null)
                Assert.AreEqual(Text(sent), record.ActionName);
        }

        [Test]
        public void ThrottledRequestsGoThroughTheShopListPost()
        {
            int before = ShopListManager.Instance.Posted;
            var service = (ShopListService)Service("ShopListService");
            service.RequestA8(NewRecord(null));
            Assert.AreEqual(before + 1, ShopListManager.Instance.Posted);
        }

        [Test]
        public void VisitsWithinTwoSecondsOfTheLastAreDropped()
        {
            DateTime start = new DateTime(2026, 5, 1, 12, 0, 0);
            DateTime now = start.AddSeconds(-10);
            CommonUtil.LocalClock = () => now;
            var users = (UserService)Service("UserService");
            var sent = new System.Collections.Generic.List<double>();
            foreach (double at in new[] { 0, 1.5, 2.5 })
            {
                now = start.AddSeconds(at);
                var visit = new FeatureRequest38 { UserId = 31 };
                if (Call(users, "RequestVisit", visit))
                {
                    sent.Add(at);
                    Assert.AreEqual(GameProtocolTable.M30, visit.ModuleName);
                    Assert.AreEqual(GameProtocolTable.A3, visit.ActionName);
                }
            }
            CollectionAssert.AreEqual(new[] { 0, 2.5 }, sent);
            now = start.AddSeconds(10);
            Assert.IsFalse(Call(users, "RequestVisit", new FeatureRequest38 { UserId = 500 }), "no visit of oneself");
            Assert.Throws<InvalidCastException>(() => Call(users, "RequestVisit", new FeatureRequest01()));
        }

        [Test]
        public void TheScoreRequestKeepsTheBestScore()
        {
            var games = (MiniGameService)Service("MiniGameService");
            MiniGameManager.Instance.BestScore = 10f;
            games.RequestA34(new FeatureRequest31 { par5 = 10f });
            Assert.AreEqual(10f, MiniGameManager.Instance.BestScore);
            games.RequestA34(new FeatureRequest31 { par5 = float.NaN });
            Assert.AreEqual(10f, MiniGameManager.Instance.BestScore);
            var record = new FeatureRequest31 { par5 = 12.5f };
            Assert.IsTrue(Call(games, "RequestA34", record));
            Assert.AreEqual(12.5f, MiniGameManager.Instance.BestScore);
            Assert.AreEqual(GameProtocolTable.A34, record.ActionName);
        }

        [Test]
        public void FetchingOwnStoredProgressNeverReachesTheServer()
        {
            ProgressTracker.Reset();
            UserDataManager.Instance.VisitedUserId = 0;
            ProgressTracker.Instance.State.own[1001] = new ProgressRecord { id = 1001, count = 2 };
            bool answered = false;
            var record = new FeatureRequest01 { Callback = r => answered = true };
            Assert.IsFalse(Call(Service("ProgressService"), "FetchProgress", record));
            Assert.IsTrue(answered);
            ProgressTracker.Reset();
            Assert.IsTrue(Call(Service("ProgressService"), "FetchProgress", new FeatureRequest01()));
        }
    }
}
