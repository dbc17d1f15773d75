// The request record: ids from 10000, the cached status tests, callbacks that
// fire once, and the kinds with their own parameters.
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RequestRecordTests
    {
        AppManager manager;

        [SetUp]
        public void Open() { manager = GameWorld.NewManager(null); }

        [TearDown]
        public void Shut() { GameWorld.Close(manager); }

        [Test]
        public void IdsComeFromTheCounterOnceAndSetIdsNever()
        {
            IdCounter.Set(10000);
            var first = new BaseDto();
            var second = new BaseDto();
            var given = new BaseDto();
            given.SetId(77);
            Assert.AreEqual(0, first.Id);
            Assert.AreEqual(10000, first.GetId());
            Assert.AreEqual(10000, first.GetId());
            Assert.AreEqual(77, given.GetId());
            Assert.AreEqual(10001, second.GetId());
        }

        // status text, success, error, send-failed.
        public static readonly object[] StatusCases = {
            new object[] { GameProtocolTable.SuccessStatus, true, false, false },
            new object[] { GameProtocolTable.ErrorStatus, false, true, false },
            new object[] { GameProtocolTable.SendFailedStatus, false, false, true },
            new object[] { null, false, false, false },
            new object[] { "x", false, false, false },
        };

        [TestCaseSource("StatusCases")]
        public void StatusTestsReadTheReply(string status, bool success, bool error, bool failed)
        {
            var record = new BaseDto { Param = new ParamObject() };
            if (status != null)
                record.Param.SetResult(GameProtocolTable.StatusKey, status);
            Assert.AreEqual(success, record.IsSuccess());
            Assert.AreEqual(error, record.IsError());
            Assert.AreEqual(failed, record.IsSendFailed());
        }

        [Test]
        public void WithoutParametersTheCacheAnswers()
        {
            var record = new BaseDto();
            Assert.IsFalse(record.IsSuccess());
            record.SetSuccess(true);
            Assert.IsTrue(record.IsSuccess());
            Assert.AreEqual(0, record.Id);
        }

        [Test]
        public void EachCallbackFiresOnce()
        {
            var calls = new List<string>();
            BaseDto record = RecordingHandler.NewRecord(manager, "a", calls);
            record.FireCallback();
            record.FireCallback();
            record.FireServiceCallback();
            record.FireServiceCallback();
            CollectionAssert.AreEqual(new[] { "callback a", "service a" }, calls);
        }

        [Test]
        public void TheSignInRecordBuildsOnlyForItsAction()
        {
            var signIn = new DeviceSignInDto { ModuleName = GameProtocolTable.SignInModule, ActionName = "other" };
            Assert.IsNull(signIn.BuildParams());
            signIn.ActionName = GameProtocolTable.SignInAction;
            ParamObject p = signIn.BuildParams();
            CollectionAssert.AreEqual(
                new[] { GameProtocolTable.ModuleKey, GameProtocolTable.ActionKey, GameProtocolTable.SignInChannelKey,
                        GameProtocolTable.SignInDeviceKey, GameProtocolTable.SignInResourceVersionKey,
                        GameProtocolTable.SignInConfigNumberKey, GameProtocolTable.SignInVersionKey },
                new List<string>(p.ValueTexts.Keys));
            Assert.AreEqual("3", p.ValueTexts[GameProtocolTable.SignInResourceVersionKey]);
            Assert.AreEqual(GameProtocolTable.NativeChannelConfigured, p.ValueTexts[GameProtocolTable.SignInChannelKey]);
        }

        [Test]
        public void ASignInRecordOfAnotherActionCannotBePosted()
        {
            var signIn = manager.CreateDto<DeviceSignInDto>();
            signIn.ActionName = "other";
            int pending = manager.Requests.PendingCount;
            Assert.Throws<System.NullReferenceException>(() => manager.PostRequest(signIn));
            Assert.AreEqual(pending, manager.Requests.PendingCount);
        }

        [Test]
        public void PaymentsLeaveEmptyOptionalTextsOut()
        {
            var report = new PaymentDto { ActionName = GameProtocolTable.PaymentAction4, Kind = "k", OrderText = "o" };
            ParamObject p = report.BuildParams();
            Assert.IsFalse(p.ValueTexts.ContainsKey(GameProtocolTable.PaymentReceiptPlainKey));
            Assert.AreEqual(10, p.GetParam<int>(GameProtocolTable.PaymentParamKey));
            Assert.IsFalse(p.DataObject.ContainsKey(GameProtocolTable.PaymentParamKey));
            report.Receipt = "r";
            Assert.AreEqual("r", report.BuildParams().ValueTexts[GameProtocolTable.PaymentReceiptPlainKey]);
            var verify = new PaymentDto { ActionName = GameProtocolTable.PaymentAction1, Receipt = "receipt" };
            Assert.AreEqual(CommonUtil.EncodeBase64("receipt"), verify.BuildParams().ValueTexts[GameProtocolTable.PaymentReceiptKey]);
        }

        [Test]
        public void TheFactoryRefusesATypeThatIsNoRecord()
        {
            Assert.Throws<System.InvalidCastException>(() => manager.Dtos.Create<System.Text.StringBuilder>());
            Assert.AreSame(manager, manager.CreateDto<PaymentDto>().Owner);
        }
    }
}
