// The channel adapters and their registry: a native reply completes its filed
// record with the request's values, routing by "plat", unknown commands and codes.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ChannelAdapterTests
    {
        AppManager manager;

        [SetUp]
        public void Open() { manager = GameWorld.NewManager(null); }

        [TearDown]
        public void Shut() { GameWorld.Close(manager); }

        static ParamObject Reply(string json) { return ParamObject.FromJson(json); }

        [Test]
        public void AReplyKeepsTheRequestsValuesOverItsOwn()
        {
            var record = manager.CreateDto<NativeCommandDto>();
            record.LoginKind = "2";
            DeviceService.nativeCallsDisabled = true;
            try
            {
                DeviceService.SendNativeRequest(NativeCommandDto.Login, record);
            }
            finally
            {
                DeviceService.nativeCallsDisabled = false;
            }
            BaseDto seen = null;
            record.Callback = done => seen = done;
            ParamObject reply = Reply("{\"method\": \"login\", \"loginKind\": \"9\", \"extra\": \"e\"}");
            reply.SetParam("loginKind", "9");
            HandlerRegistry.Instance.Dispatch(reply);
            Assert.AreSame(record, seen);
            Assert.AreEqual("2", record.Param.GetParam<string>("loginKind"));
            Assert.AreEqual("e", record.GetResult<string>("extra"));
            Assert.IsNull(DeviceService.GetPendingRequest(NativeCommandDto.Login));
        }

        [Test]
        public void ARepliedCommandWithoutRecordStillRunsAndAnUnknownCodeDoesNothing()
        {
            int popups = PopupMsgManager.Instance.Shown.Count;
            HandlerRegistry.Instance.Dispatch(Reply("{\"method\": \"unheard\"}"));
            HandlerRegistry.Instance.Dispatch(Reply("{\"method\": \"pay\", \"status\": \"77\"}"));
            Assert.AreEqual(popups, PopupMsgManager.Instance.Shown.Count);
            HandlerRegistry.Instance.Dispatch(Reply("{\"method\": \"pay\", \"status\": \"1\"}"));
            Assert.AreEqual(LocalLang.A.Text0032, PopupMsgManager.Instance.Last.Text);
        }

        [Test]
        public void TheSpeechPlugInHasItsOwnAdapter()
        {
            SpeechAdapter.LastVolume = 0f;
            HandlerRegistry.Instance.Dispatch(Reply("{\"plat\": \"android_parlix\", \"cmd\": \"volume\", \"volume\": 0.25}"));
            Assert.AreEqual(0.25f, SpeechAdapter.LastVolume);
            HandlerRegistry.Instance.Dispatch(Reply("{\"plat\": \"other\", \"method\": \"pay\", \"cmd\": \"volume\", \"volume\": 0.75}"));
            Assert.AreEqual(0.25f, SpeechAdapter.LastVolume);
        }

        [Test]
        public void AStorePurchaseKeepsItsReceiptAndSendsItForVerification()
        {
            var store = (StorePurchaseAdapter)DeviceService.GetChannelAdapter();
            PendingReceiptService receipts = manager.GetService<PendingReceiptService>();
            receipts.EnsureStore();
            LocalStoreManager.Instance.ClearStore(PendingReceiptService.StoreName);
            var global = new GameObject("Global");
            global.AddComponent<AppRoot>();
            try
            {
                store.Pay(new PayInfo { productId = "gems.10" });
                Assert.AreEqual("gems.10", DeviceService.GetPendingRequest(NativeCommandDto.Pay).Param.GetParam<string>("productId"));
                GameFrames.Run(3, manager);
                receipts.Loaded = false;
                receipts.Load();
                CollectionAssert.AreEqual(new[] { "receipt-1" }, receipts.Receipts);
                Assert.AreEqual(1, manager.Http.QueuedCount);
            }
            finally
            {
                NorvaEngine.Object.Destroy(global);
            }
        }

        [Test]
        public void PayParametersNeedAParameterObject()
        {
            var paying = new PayingChannelAdapter();
            paying.AddPayParams(null);
            paying.pendingPayInfo = new PayInfo { productId = "p", price = 1.5f };
            var p = new ParamObject();
            paying.AddPayParams(p);
            Assert.AreEqual("p", p.GetParam<string>("productId"));
            Assert.AreEqual(1.5f, p.GetParam<float>("price"));
        }

        [Test]
        public void ATokenLoginKeepsItsValuesAndRaisesEventSixteen()
        {
            var events = new List<object>();
            manager.AddEventListener(DvEventType.NativeReply, events.Add);
            var token = (TokenLoginAdapterPlain)HandlerRegistry.Instance.GetHandler(HandlerRegistry.TokenPlainChannel);
            token.OnNativeReply(Reply("{\"method\": \"login\", \"userId\": \"u9\", \"token\": \"t\"}"));
            Assert.AreEqual("u9", token.UserIdText);
            Assert.AreEqual(1, events.Count);
            token.pendingPayInfo = new PayInfo();
            Assert.AreEqual("t", token.BuildPayParams(token.pendingPayInfo).GetParam<string>(GameProtocolTable.TokenKey));
        }

        [Test]
        public void TheRegistryKeepsOneAdapterPerName()
        {
            HandlerRegistry registry = HandlerRegistry.Instance;
            Assert.AreSame(registry.GetHandler("gp1"), registry.GetHandler("gp1"));
            Assert.AreNotSame(registry.GetHandler("gp1"), registry.GetHandler("gp2"));
            Assert.IsInstanceOf<ReceiptChannelAdapter>(registry.GetHandler("gp3"));
            Assert.IsInstanceOf<StorePurchaseAdapter>(registry.GetHandler("appstore_jp"));
            Assert.IsInstanceOf<SpeechAdapter>(registry.GetHandler(GameProtocolTable.NativeSpeechPlat));
            Assert.IsNull(registry.GetHandler(""));
            Assert.IsNull(registry.GetHandler("nobody"));
            registry.Register("", typeof(OfflineChannelAdapter));
            registry.Register(null, typeof(OfflineChannelAdapter));
            registry.Register("bad", typeof(System.Text.StringBuilder));
            Assert.Throws<InvalidCastException>(() => registry.GetHandler("bad"));
            Assert.AreSame(manager, registry.Owner);
            Assert.IsTrue(registry.GetHandler(HandlerRegistry.OfflineChannel).HasPlatformAccount());
            Assert.IsTrue(registry.GetHandler(HandlerRegistry.TokenExitChannel).HandlesBackKey());
        }
    }
}
