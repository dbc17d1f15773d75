// The application's event handlers: notices, update offers, loader progress,
// network errors, account checks, the heartbeat and the per-user stores.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class AppEventHandlerTests
    {
        AppManager manager;
        int kills;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            AppEventHandlers.Register(manager);
            kills = 0;
            UIHelper.KillAction = () => kills++;
            PopupMsgManager.Instance.Clear();
        }

        [TearDown]
        public void Shut()
        {
            UIHelper.ResumeTime();
            GameWorld.Close(manager);
        }

        static BaseDto WithResult(AppManager manager, params object[] result)
        {
            var record = manager.CreateDto<BaseDto>();
            record.Param = new ParamObject();
            for (int i = 0; i < result.Length; i += 2)
                record.Param.SetResult(result[i], result[i + 1]);
            return record;
        }

        [TestCase(10, 10, new object[] { AppResultCode.Done })]
        [TestCase(5, 10, new object[] { AppResultCode.InProgress, 5, 10 })]
        public void ProgressGivesItsListenerTheStep(int done, int total, object[] expected)
        {
            object[] seen = null;
            var listener = manager.CreateDto<BaseDto>();
            listener.Callback = record => seen = (object[])record.Args;
            var task = new LoadTask();
            task.AddListener(listener);
            manager.DispatchEvent(DvEventType.LoadProgress, new object[] { task, done, total });
            CollectionAssert.AreEqual(expected, seen);
        }

        [Test]
        public void AServerNoticeWithoutTextStillShowsAndItsButtonEndsTheProcess()
        {
            manager.DispatchEvent(DvEventType.ServerNotice, new ParamObject());
            PopupEntry notice = PopupMsgManager.Instance.Last;
            Assert.AreEqual(LocalLang.A.Text0048, notice.Title);
            Assert.IsTrue(string.IsNullOrEmpty(notice.Text));
            Assert.AreEqual(0, kills);
            PopupMsgManager.Instance.Press(0);
            Assert.AreEqual(1, kills);
            var text = new ParamObject();
            text.SetResult(GameProtocolTable.ServerNoticeKey, CommonUtil.EncodeBase64("closing at noon"));
            manager.DispatchEvent(DvEventType.ServerNotice, text);
            Assert.AreEqual("closing at noon", PopupMsgManager.Instance.Last.Text);
        }

        [Test]
        public void AnUpdateOfferLaterAppliesTheSessionInfoTwice()
        {
            var info = new Hashtable {
                { GameProtocolTable.SessionMessageKey, CommonUtil.EncodeBase64("a new version") },
                { GameProtocolTable.SessionAddressKey, "http%3A%2F%2F127.0.0.1%2Fnew" },
                { GameProtocolTable.SessionNoticeKey, CommonUtil.EncodeBase64("notice") },
                { GameProtocolTable.SessionText1Key, "one" },
            };
            BaseDto record = WithResult(manager, GameProtocolTable.SessionInfoKey, info);
            ToastTip.Shown.Clear();
            manager.DispatchEvent(DvEventType.UpdateNotice, record);
            Assert.AreEqual(0f, Time.timeScale);
            Assert.AreEqual("a new version", PopupMsgManager.Instance.Last.Text);
            Assert.AreEqual(1, ToastTip.Shown.Count);
            PopupMsgManager.Instance.Press(1);
            Assert.AreEqual(1f, Time.timeScale);
            Assert.AreEqual(2, ToastTip.Shown.Count);
            Assert.AreEqual("one", RecordBase.SessionText1);
            CollectionAssert.AreEqual(new object[] { AppResultCode.SessionInfoApplied }, (object[])record.Args);
        }

        [Test]
        public void PausingTimeSetsTheSmallestFixedStep()
        {
            float step = UIHelper.baseFixedDeltaTime;
            UIHelper.PauseTime();
            Assert.AreEqual(0f, Time.timeScale);
            Assert.AreEqual(0.0001f, Time.fixedDeltaTime, 1e-7f);
            UIHelper.ResumeTime();
            Assert.AreEqual(step, Time.fixedDeltaTime, 1e-7f);
        }

        [Test]
        public void ANetworkErrorShowsOnlyInASession()
        {
            manager.DispatchEvent(DvEventType.NetworkError, null);
            Assert.IsNull(PopupMsgManager.Instance.Last);
            manager.SessionActive = true;
            manager.DispatchEvent(DvEventType.NetworkError, null);
            Assert.AreEqual(LocalLang.A.Text0003, PopupMsgManager.Instance.Last.Text);
        }

        [Test]
        public void TheAccountCheckNeedsTwoDifferentIds()
        {
            UserDataManager.Instance.SelfUserId = 7;
            manager.DispatchEvent(DvEventType.AccountCheck, null);
            Assert.IsNull(PopupMsgManager.Instance.Last);
            manager.Http.SetCommonParam(GameProtocolTable.CommonKeyUserId, "7");
            manager.DispatchEvent(DvEventType.AccountCheck, null);
            Assert.IsNull(PopupMsgManager.Instance.Last);
            manager.Http.SetCommonParam(GameProtocolTable.CommonKeyUserId, "8");
            manager.DispatchEvent(DvEventType.AccountCheck, null);
            Assert.AreEqual(LocalLang.ShowTime.Text0587, PopupMsgManager.Instance.Last.Text);
        }

        [Test]
        public void AFatalNoticeEndsTheProcessFromItsButton()
        {
            manager.DispatchEvent(DvEventType.FatalNotice, null);
            Assert.AreEqual(LocalLang.A.Text0002, PopupMsgManager.Instance.Last.Text);
            PopupMsgManager.Instance.Press(0);
            Assert.AreEqual(1, kills);
        }

        [Test]
        public void TheRelationIdsRideUntilSentThenEveryTenthBeat()
        {
            AppEventHandlers.heartbeat = new HeartbeatDto();
            AppEventHandlers.sendRelationIds = true;
            RelationManager.Instance.RelationIds.Clear();
            var carried = new List<string>();
            var ids = new HashSet<long>();
            for (int beat = 0; beat < 22; beat++)
            {
                if (beat == 3)
                    RelationManager.Instance.RelationIds.AddRange(new[] { 4, 5 });
                HeartbeatDto sent = AppEventHandlers.SendHeartbeat();
                carried.Add(sent.RelationIds);
                ids.Add(sent.Id);
            }
            Assert.AreEqual(22, ids.Count);
            for (int beat = 0; beat < 22; beat++)
            {
                string expected = beat == 3 || beat == 10 || beat == 20 ? "4,5," : "";
                Assert.AreEqual(expected, carried[beat], "beat " + beat);
            }
            Assert.AreEqual(22, AppEventHandlers.heartbeat.Count);
        }

        [Test]
        public void TheUserStoresLieInTheContentFolder()
        {
            RecordBase.SessionText1 = "s1";
            int reloads = LocalRecordCache.Instance.ReloadCount;
            AppEventHandlers.RegisterUserStores(12);
            string friends = LocalStoreManager.Instance.GetFileName("friends");
            StringAssert.StartsWith(DeviceService.contentBasePath + "12_friends.json", friends);
            StringAssert.StartsWith(DeviceService.contentBasePath + "settings.jsons1", LocalStoreManager.Instance.GetFileName("settings"));
            Assert.AreEqual(reloads + 1, LocalRecordCache.Instance.ReloadCount);
        }

        [Test]
        public void AnIdleDisconnectionShowsItsNotice()
        {
            var record = manager.CreateDto<BaseDto>();
            record.Param = new ParamObject();
            record.Param.SetParam(Mpx.Core.MpClient.ReasonKey, Mpx.Core.MpDisconnectionReason.IDLE);
            manager.DispatchEvent(DvEventType.Connection, new object[] { SocketState.ConnectFailed, record });
            Assert.AreEqual(LocalLang.A.Text0008, PopupMsgManager.Instance.Last.Text);
            record.Param.SetParam(Mpx.Core.MpClient.ReasonKey, Mpx.Core.MpDisconnectionReason.KICK);
            PopupMsgManager.Instance.Clear();
            manager.DispatchEvent(DvEventType.Connection, new object[] { SocketState.ConnectFailed, record });
            Assert.IsNull(PopupMsgManager.Instance.Last);
        }

        [Test]
        public void APaymentSuccessUpdatesTheUserFromItsEntry()
        {
            BaseDto record = WithResult(manager, GameProtocolTable.UserEntryKey, new Hashtable { { UserDataManager.IdKey, "31" },
                { UserDataManager.NameKey, CommonUtil.EncodeBase64("cy") } });
            manager.DispatchEvent(DvEventType.UserData, record);
            Assert.AreEqual("cy", UserDataManager.Instance.GetUser(31).name);
        }
    }
}
