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

        // service, method, whether the client holds what the request asks for, the
        // module and action sent (null: answered at once), the success flag after.
        public static readonly object[] LocalAnswerCases = {
            new object[] { "PetPairService", "RequestA1", true, null, null, true },
            new object[] { "PetPairService", "RequestA1", false, "M13", "A1", false },
            new object[] { "TaskService", "RequestA1", true, null, null, false },
            new object[] { "TaskService", "RequestA1", false, "M27", "A1", false },
        };

        void Hold(string service, bool held)
        {
            PetPairManager.Instance.Clear();
            TaskManager.Instance.Clear();
            if (!held)
                return;
            if (service == "PetPairService")
                PairReply(new Hashtable { { GameProtocolTable.PetPairFirstKey, "7" }, { GameProtocolTable.PetPairSecondKey, "8" } });
            else
                TaskManager.Instance.ApplyTaskList(new Hashtable { { "200001", new Hashtable() } });
        }

        // A pairing list reply through the pairing handler, stamped with the server's time.
        void PairReply(params object[] pairs)
        {
            RecordBase.ServerTime = new DateTime(2026, 5, 1, 12, 0, 0);
            manager.Handlers.Register(GameProtocolTable.M13, typeof(PetPairResponseHandler));
            Replies.Deliver(manager, Replies.Make<BaseDto>(GameProtocolTable.M13, GameProtocolTable.A1, GameProtocolTable.SuccessStatus, 0,
                                                           GameProtocolTable.PetPairTableKey, new ArrayList(pairs)));
        }

        [TestCaseSource("LocalAnswerCases")]
        public void HeldDataAnswerAtOnceAndOtherwiseTheRequestGoesOut(string service, string method, bool held, string module, string action,
                                                                      bool success)
        {
            Hold(service, held);
            int answered = 0;
            var record = new BaseDto { ModuleName = Carried, ActionName = Carried };
            record.Callback = r => answered++;
            bool sent = Call(Service(service), method, record);
            string name = service + (held ? " holding" : " empty");
            Assert.AreEqual(module != null, sent, name);
            Assert.AreEqual(module == null ? 1 : 0, answered, name + ": the callback runs at once only when answered locally");
            Assert.AreEqual(module == null ? Carried : Text(module), record.ModuleName);
            Assert.AreEqual(action == null ? Carried : Text(action), record.ActionName);
            if (!sent)
                Assert.AreEqual(success, record.IsSuccess(), name);
            Hold(service, false);
        }

        [Test]
        public void AnEmptyPairingReplyStillAsksTheServer()
        {
            PetPairManager.Instance.Clear();
            PairReply();
            Assert.IsTrue(Call(Service("PetPairService"), "RequestA1", new BaseDto()));
        }

        // cache flag, user already registered, whether the user's record is asked for.
        [TestCase(true, true, false)]
        [TestCase(true, false, true)]
        [TestCase(false, true, true)]
        [TestCase(false, false, true)]
        public void AUsersRecordIsAskedForUnlessTheCacheHoldsIt(bool useCache, bool known, bool asked)
        {
            UserDataManager.Instance.Clear();
            if (known)
                UserDataManager.Instance.ParseUser(new Hashtable { { GameProtocolTable.UserIdKey, "77" } }, true);
            DtoCallback callback = r => { };
            manager.GetService<UserService>().RequestA6(77, useCache, callback);
            BaseDto sent = manager.Requests.Find(FirstId);
            Assert.AreEqual(asked, sent != null);
            if (sent != null)
            {
                Assert.IsInstanceOf<FeatureRequest38>(sent);
                Assert.AreEqual(GameProtocolTable.M30, sent.ModuleName);
                Assert.AreEqual(GameProtocolTable.A6, sent.ActionName);
                Assert.AreEqual(77, sent.UserId);
                Assert.AreSame(callback, sent.Callback);
            }
            UserDataManager.Instance.Clear();
        }

        // The two uploads of the user service: a record of the own user goes with the
        // file to the content server as one multipart file; the photo counts event 35.
        [TestCase("UploadA2", "A2", 1)]
        [TestCase("UploadA4", "A4", 0)]
        public void AnUploadSendsTheFileForTheOwnUser(string method, string action, int counted)
        {
            GameWorld.Close(manager);
            using (var server = new GameServerPeer())
            {
                manager = GameWorld.NewManager(server);
                ConfigHolder.Instance.Config.SetExtra(GameProtocolTable.ConfigUploadUrlKey, server.UploadAddress);
                ProgressTracker.Reset();
                ProgressTracker.Instance.LoadDefinitions("<progress><p id=\"1001\" name=\"photos\" event=\"35\" target=\"5\"/></progress>");
                manager.GetService<ProgressService>().BuildTaskList("1");
                Directory.CreateDirectory(DeviceService.contentBasePath);
                string path = DeviceService.contentBasePath + "photo-" + method + ".jpg";
                var bytes = new byte[3000];
                for (int i = 0; i < bytes.Length; i++)
                    bytes[i] = (byte)(i * 13);
                File.WriteAllBytes(path, bytes);
                BaseDto done = null;
                var users = manager.GetService<UserService>();
                users.GetType().GetMethod(method).Invoke(users, new object[] { path, (DtoCallback)(r => done = r) });
                string[] line = GameFrames.Expect(server, "upload ", manager).Split(' ');
                CollectionAssert.AreEqual(new[] { GameProtocolTable.UploadFieldName, "/photo-" + method + ".jpg", "3000", CommonUtil.FileMd5(path) },
                                          new[] { line[1], line[2], line[3], line[4] });
                Assert.IsTrue(GameFrames.Until(() => done != null, 300, manager));
                Assert.AreEqual(GameProtocolTable.M04, done.ModuleName);
                Assert.AreEqual(Text(action), done.ActionName);
                Assert.AreEqual(500, done.UserId);
                ProgressRecord photos;
                int count = ProgressTracker.Instance.State.own.TryGetValue(1001, out photos) ? photos.count : 0;
                Assert.AreEqual(counted, count);
                ProgressTracker.Reset();
                ConfigHolder.Instance.Config.SetExtra(GameProtocolTable.ConfigUploadUrlKey, null);
            }
        }

        [Test]
        public void WithoutAnUploadAddressTheRecordEndsAndNothingGoesOut()
        {
            ConfigHolder.Instance.Config.SetExtra(GameProtocolTable.ConfigUploadUrlKey, null);
            BaseDto done = null;
            var lines = GameWorld.LoggedFully(() => manager.GetService<UserService>().UploadA4("/nowhere/photo.jpg", r => done = r));
            Assert.IsTrue(GameFrames.Until(() => done != null, 10, manager));
            Assert.IsTrue(lines.Exists(l => l.message.Contains("no upload address for " + GameProtocolTable.UploadFieldName)));
        }
    }
}
