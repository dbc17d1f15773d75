// The response handler template, its registry and the three core handlers: the
// sign-in's version decision and stores, the server time, socket events and
// payment receipts.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ResponseHandlerTests
    {
        GameServerPeer server;
        AppManager manager;
        List<string> calls;

        [SetUp]
        public void Open()
        {
            server = new GameServerPeer();
            manager = GameWorld.NewManager(server);
            manager.Handlers.Register(RecordingHandler.Module, typeof(RecordingHandler));
            RecordingHandler.Calls.Clear();
            calls = new List<string>();
        }

        [TearDown]
        public void Shut()
        {
            GameWorld.Close(manager);
            server.Dispose();
        }

        static BaseDto Reply(AppManager manager, string module, string action, List<string> calls, params object[] result)
        {
            BaseDto record = RecordingHandler.NewRecord(manager, action, calls);
            record.ModuleName = module;
            record.Param = new ParamObject();
            for (int i = 0; i < result.Length; i += 2)
                record.Param.SetResult(result[i], result[i + 1]);
            return record;
        }

        [Test]
        public void TheHookRunsBeforeTheServiceCallbackAndTheCallback()
        {
            IResponseHandler handler = manager.Handlers.GetHandler(RecordingHandler.Module);
            var order = new List<string>();
            BaseDto record = Reply(manager, RecordingHandler.Module, "ok", order, GameProtocolTable.StatusKey, GameProtocolTable.SuccessStatus);
            RecordingHandler.Calls.Clear();
            handler.HandleResponse(record);
            CollectionAssert.AreEqual(new[] { "success ok" }, RecordingHandler.Calls);
            CollectionAssert.AreEqual(new[] { "service ok", "callback ok" }, order);
            BaseDto bare = Reply(manager, RecordingHandler.Module, "bare", order);
            handler.HandleResponse(bare);
            CollectionAssert.AreEqual(new[] { "success ok" }, RecordingHandler.Calls);
            CollectionAssert.AreEqual(new[] { "service ok", "callback ok", "service bare", "callback bare" }, order);
        }

        [Test]
        public void TheRegistryMakesOneHandlerPerName()
        {
            Assert.AreSame(manager.Handlers.GetHandler(RecordingHandler.Module), manager.Handlers.GetHandler(RecordingHandler.Module));
            Assert.IsNull(manager.Handlers.GetHandler("unregistered"));
            manager.Handlers.Register("wrong", typeof(StringBuilderLike));
            Assert.Throws<InvalidCastException>(() => manager.Handlers.GetHandler("wrong"));
        }

        public class StringBuilderLike
        {
        }

        [Test]
        public void TheFirstServerTimeStaysAndLaterOnesMove()
        {
            bool synced = RecordBase.TimeSynced;
            DateTime first = RecordBase.FirstServerTime;
            IResponseHandler handler = manager.Handlers.GetHandler(RecordingHandler.Module);
            handler.HandleResponse(Reply(manager, RecordingHandler.Module, "t1", calls, GameProtocolTable.ServerTimeKey, "2026-03-01 10:00:00"));
            DateTime firstAfter = RecordBase.FirstServerTime;
            if (!synced)
                Assert.AreEqual(new DateTime(2026, 3, 1, 10, 0, 0), firstAfter);
            else
                Assert.AreEqual(first, firstAfter);
            handler.HandleResponse(Reply(manager, RecordingHandler.Module, "t2", calls, GameProtocolTable.ServerTimeKey, "2026-03-01 11:00:00"));
            Assert.AreEqual(new DateTime(2026, 3, 1, 11, 0, 0), RecordBase.ServerTime);
            Assert.AreEqual(new DateTime(2026, 3, 1, 10, 0, 0), RecordBase.PreviousServerTime);
            Assert.AreEqual(firstAfter, RecordBase.FirstServerTime);
            Assert.IsTrue(RecordBase.TimeSynced);
        }

        // server version, client version, event raised.
        public static readonly object[] VersionCases = {
            new object[] { "2.1", "2.0", DvEventType.UpdateNotice },
            new object[] { "3.0", "2.0", DvEventType.ForcedUpdate },
            new object[] { "2.0", "2.0", DvEventType.SessionInfo },
        };

        [TestCaseSource("VersionCases")]
        public void TheSignInDecidesByVersion(string serverVersion, string clientVersion, DvEventType raised)
        {
            var events = new List<DvEventType>();
            foreach (DvEventType id in new[] { DvEventType.UpdateNotice, DvEventType.ForcedUpdate, DvEventType.SessionInfo })
            {
                DvEventType seen = id;
                manager.AddEventListener(id, payload => events.Add(seen));
            }
            AppManager.Config.versionText = clientVersion;
            server.Command("version " + serverVersion);
            var signIn = manager.CreateDto<DeviceSignInDto>();
            manager.SignIn(signIn);
            Assert.IsTrue(GameFrames.Until(() => events.Count > 0, 200, manager));
            CollectionAssert.AreEqual(new[] { raised }, events);
            Assert.AreEqual(7, manager.LoadTasks.ResourceVersion);
            Assert.AreEqual("http://127.0.0.1/img/", manager.ImageBaseUrl);
            Assert.IsTrue(RecordBase.LoginFlag1 && RecordBase.LoginFlag2 && !RecordBase.LoginFlag3 && RecordBase.LoginFlag4);
            Assert.IsTrue(RecordBase.LoginFlag5);
            Assert.AreEqual("welcome", RecordBase.LoginText);
            Assert.AreEqual(GameProtocolTable.NativeChannelConfigured, manager.Http.GetCommonParam(GameProtocolTable.CommonKeyChannel));
            Assert.AreEqual("3", manager.Http.GetCommonParam(GameProtocolTable.CommonKeyResourceVersion));
            StringAssert.EndsWith("/en/3/res/" + GameProtocolTable.ContentPathTail, DeviceService.contentBasePath);
        }

        [Test]
        public void ASecondSignInSetsTheContentPathFromItsBase()
        {
            string path = null;
            for (int run = 0; run < 2; run++)
            {
                bool done = false;
                manager.AddEventListener(DvEventType.SessionInfo, payload => done = true);
                manager.SignIn(manager.CreateDto<DeviceSignInDto>());
                Assert.IsTrue(GameFrames.Until(() => done, 200, manager));
                if (path != null)
                    Assert.AreEqual(path, DeviceService.contentBasePath);
                path = DeviceService.contentBasePath;
            }
        }

        [Test]
        public void ASignInContentFolderOutsideTheContentRootIsRefused()
        {
            string before = DeviceService.contentBasePath;
            server.Command("content-folder ../../../../etc/");
            bool done = false;
            manager.AddEventListener(DvEventType.SessionInfo, payload => done = true);
            manager.SignIn(manager.CreateDto<DeviceSignInDto>());
            Assert.IsTrue(GameFrames.Until(() => done, 200, manager));
            StringAssert.StartsWith(DeviceService.ContentRoot, DeviceService.contentBasePath);
            StringAssert.StartsWith(before, DeviceService.contentBasePath);
        }

        [Test]
        public void ASignInThatCannotBeSentRaisesEventThree()
        {
            var events = new List<object>();
            manager.AddEventListener(DvEventType.SignInFailed, events.Add);
            Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "none");
            try
            {
                manager.SignIn(manager.CreateDto<DeviceSignInDto>());
            }
            finally
            {
                Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "lan");
            }
            Assert.AreEqual(1, events.Count);
        }

        [Test]
        public void AConnectionErrorIsStateOneWhateverTheReason()
        {
            var events = new List<object[]>();
            manager.AddEventListener(DvEventType.Connection, payload => events.Add((object[])payload));
            IResponseHandler socket = manager.Handlers.GetHandler(GameProtocolTable.SocketEventModule);
            foreach (string reason in new[] { "idle", "kick", "unknown" })
                socket.HandleResponse(Reply(manager, GameProtocolTable.SocketConnectionModule, GameProtocolTable.ErrorStatus, calls,
                    GameProtocolTable.ModuleKey, GameProtocolTable.SocketConnectionModule,
                    GameProtocolTable.StatusKey, GameProtocolTable.ErrorStatus, GameProtocolTable.ReasonKey, reason));
            Assert.AreEqual(3, events.Count);
            foreach (object[] payload in events)
                Assert.AreEqual(SocketState.ConnectFailed, payload[0]);
        }

        // sub-kind, status, result entries, the state of event 15 (or none).
        public static readonly object[] SocketCases = {
            new object[] { GameProtocolTable.SocketConnectionModule, GameProtocolTable.SuccessStatus, "", SocketState.Connected },
            new object[] { GameProtocolTable.SocketLoginModule, GameProtocolTable.SuccessStatus, "", SocketState.LoggedIn },
            new object[] { GameProtocolTable.SocketLoginModule, GameProtocolTable.ErrorStatus, GameProtocolTable.LoginErrorCode1, SocketState.LoginRefused },
            new object[] { GameProtocolTable.SocketLoginModule, GameProtocolTable.ErrorStatus, "other", null },
            new object[] { GameProtocolTable.SocketRoomJoinModule, GameProtocolTable.SuccessStatus, "", SocketState.RoomJoined },
            new object[] { GameProtocolTable.SocketRoomJoinModule, GameProtocolTable.ErrorStatus, "", SocketState.RoomLeft },
            new object[] { GameProtocolTable.SocketRoomUserModule, GameProtocolTable.SuccessStatus, "", SocketState.RoomLeft },
            new object[] { GameProtocolTable.SocketErrorModule, GameProtocolTable.ErrorStatus, "", null },
        };

        [TestCaseSource("SocketCases")]
        public void SocketEventsBecomeEventFifteen(string kind, string status, string reason, object state)
        {
            var events = new List<object[]>();
            manager.AddEventListener(DvEventType.Connection, payload => events.Add((object[])payload));
            manager.Handlers.GetHandler(GameProtocolTable.SocketEventModule).HandleResponse(Reply(manager, kind, "", calls,
                GameProtocolTable.ModuleKey, kind, GameProtocolTable.StatusKey, status, GameProtocolTable.ReasonKey, reason));
            if (state == null)
            {
                CollectionAssert.IsEmpty(events);
                return;
            }
            Assert.AreEqual(1, events.Count);
            Assert.AreEqual(state, events[0][0]);
        }

        [Test]
        public void AReceiptRefusedForGoodLeavesTheListAndOtherRefusalsKeepIt()
        {
            PendingReceiptService receipts = manager.GetService<PendingReceiptService>();
            receipts.EnsureStore();
            LocalStoreManager.Instance.ClearStore(PendingReceiptService.StoreName);
            receipts.AddReceipt("r1");
            receipts.AddReceipt("r2");
            IResponseHandler payment = manager.Handlers.GetHandler(GameProtocolTable.PaymentModule);
            var kept = new PaymentDto { Owner = manager, ActionName = GameProtocolTable.PaymentAction1, Receipt = "r1" };
            kept.Param = new ParamObject();
            kept.Param.SetResult(GameProtocolTable.StatusKey, GameProtocolTable.ErrorStatus);
            kept.Param.SetResult(GameProtocolTable.DetailKey, "5");
            payment.HandleResponse(kept);
            CollectionAssert.AreEqual(new[] { "r1", "r2" }, Stored());
            var refused = new PaymentDto { Owner = manager, ActionName = GameProtocolTable.PaymentAction1, Receipt = "r1" };
            refused.Param = new ParamObject();
            refused.Param.SetResult(GameProtocolTable.StatusKey, GameProtocolTable.ErrorStatus);
            refused.Param.SetResult(GameProtocolTable.DetailKey, GameProtocolTable.ReceiptRejectedCode);
            payment.HandleResponse(refused);
            CollectionAssert.AreEqual(new[] { "r2" }, Stored());
            // The next receipt went out for verification.
            string verify = "post " + GameProtocolTable.PaymentModule + " " + GameProtocolTable.PaymentAction1;
            Assert.IsTrue(GameFrames.Until(() => server.Take(verify) != null, 200, manager));
        }

        ArrayList Stored()
        {
            var table = LocalStoreManager.Instance.GetValue<Hashtable>(PendingReceiptService.StoreName, PendingReceiptService.StoreKey);
            return (ArrayList)table[PendingReceiptService.ListKey];
        }
    }
}
