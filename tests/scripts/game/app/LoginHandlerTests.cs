// The sign-in and account replies: the session they set up, the sealed account
// texts (which no log line and no store file shows), the notices of the error
// codes, and the quiet handlers.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class LoginHandlerTests
    {
        const string Module = "login-tests";
        const string Account = "alice-account";
        const string Secret = "s3cret-pass";
        AppManager manager;
        IResponseHandler handler;
        object savedLevel;

        [SetUp]
        public void Open()
        {
            // Every line is written, so the account texts would show if any line held them.
            savedLevel = GameWorld.LogLevelNow();
            GameWorld.LogEverything();
            manager = GameWorld.NewManager(null);
            manager.Handlers.Register(Module, typeof(LoginResponseHandler));
            handler = manager.Handlers.GetHandler(Module);
            LoginStore.Clear();
            PopupMsgManager.Instance.Clear();
            UIHelper.SetTimeScale(1f);
        }

        [TearDown]
        public void Shut()
        {
            LoginStore.Clear();
            UIHelper.SetTimeScale(1f);
            UserDataManager.Instance.SelfUserId = 0;
            UserDataManager.Instance.VisitedUserId = 0;
            GameWorld.Close(manager);
            GameWorld.SetLogLevel(savedLevel);
        }

        static LoginDto Reply(string action, string status, params object[] result)
        {
            var record = new LoginDto { ModuleName = Module, ActionName = action, first = Account, second = Secret };
            record.Param = new ParamObject();
            record.Param.Put("acc", Account);
            record.Param.SetResult(GameProtocolTable.StatusKey, status);
            for (int i = 0; i < result.Length; i += 2)
                record.Param.SetResult(result[i], result[i + 1]);
            return record;
        }

        static Hashtable SignIn()
        {
            return new Hashtable { { GameProtocolTable.LoginIdKey, "812" }, { GameProtocolTable.LoginSessionKey, "77" },
                { GameProtocolTable.LoginValueKey, "5" } };
        }

        // The login window's record goes out as the account request: the texts it sends
        // are the ones a sign-in reply to it keeps.
        [Test]
        public void TheLoginRecordSendsItsAccountTextsAsTheAccountRequest()
        {
            var login = new LoginDto { ModuleName = GameProtocolTable.M15, ActionName = GameProtocolTable.A1, first = Account, second = Secret };
            var plain = new FeatureRequest18 { ModuleName = GameProtocolTable.M15, ActionName = GameProtocolTable.A1, par1 = Account, par2 = Secret };
            ParamObject sent = login.BuildParams();
            ParamObject expected = plain.BuildParams();
            CollectionAssert.AreEquivalent(expected.Params.Keys, sent.Params.Keys);
            foreach (object key in expected.Params.Keys)
                Assert.AreEqual(expected.Params[key], sent.Params[key], key.ToString());
            CollectionAssert.Contains(sent.Params.Values, Account);
            CollectionAssert.Contains(sent.Params.Values, Secret);
        }

        [Test]
        public void ASignInSetsUpTheSessionAndSealsTheAccountTexts()
        {
            LoginDto record = Reply(GameProtocolTable.A1, GameProtocolTable.SuccessStatus, GameProtocolTable.LoginResultKey, SignIn(),
                GameProtocolTable.LoginAccountResultKey, "9");
            List<ScriptLog.Line> lines = GameWorld.Logged(() => handler.HandleResponse(record));
            UserDataManager users = UserDataManager.Instance;
            Assert.AreEqual(812, users.SelfUserId);
            Assert.AreEqual(812, users.VisitedUserId);
            Assert.AreEqual(77, users.LoginField1);
            Assert.AreEqual(5, users.LoginField2);
            Assert.AreEqual(9, record.resultValue);
            Assert.AreEqual(4, ((object[])record.Args)[0]);
            Assert.AreEqual(Account, LoginStore.RecallFirst());
            Assert.AreEqual(Secret, LoginStore.RecallSecond());
            foreach (ScriptLog.Line line in lines)
                Assert.IsFalse(line.message.Contains(Account) || line.message.Contains(Secret), line.message);
            string folder = DeviceService.contentBasePath;
            string stored = File.ReadAllText(Path.Combine(folder, "login.json") + GameProtocolTable.VersionSeparator + LocalStoreManager.storeVersion);
            Assert.IsFalse(stored.Contains(Account) || stored.Contains(Secret) || stored.Contains(CommonUtil.EncodeBase64(Secret)));
            var stat = new System.Diagnostics.ProcessStartInfo("stat", "-c %a \"" + Path.Combine(folder, "login.key") + "\"") {
                UseShellExecute = false, RedirectStandardOutput = true };
            using (var process = System.Diagnostics.Process.Start(stat))
            {
                Assert.AreEqual("600", process.StandardOutput.ReadToEnd().Trim());
                process.WaitForExit();
            }
        }

        [Test]
        public void ATamperedEntryReadsEmpty()
        {
            LoginStore.Remember(Account, Secret);
            string sealedText = LocalStoreManager.Instance.GetValue(LoginStore.StoreName, LoginStore.SecondKey, "");
            char[] changed = sealedText.ToCharArray();
            changed[20] = changed[20] == 'A' ? 'B' : 'A';
            LocalStoreManager.Instance.SetValue(LoginStore.StoreName, LoginStore.SecondKey, new string(changed));
            Assert.AreEqual("", LoginStore.RecallSecond());
            Assert.AreEqual(Account, LoginStore.RecallFirst());
            LocalStoreManager.Instance.SetValue(LoginStore.StoreName, LoginStore.FirstKey, "not base64 at all");
            Assert.AreEqual("", LoginStore.RecallFirst());
        }

        // message entry (null: none), the text shown.
        public static readonly object[] NoticeCases = {
            new object[] { null, "first" },
            new object[] { "", "first" },
            new object[] { CommonUtil.EncodeBase64("Server closed for repairs"), "Server closed for repairs" },
        };

        [TestCaseSource("NoticeCases")]
        public void TheServersNoticeEndsTheSession(string message, string shown)
        {
            LoginStore.Remember(Account, Secret);
            LoginDto record = message == null
                ? Reply(GameProtocolTable.A1, GameProtocolTable.ErrorStatus, GameProtocolTable.DetailKey, GameProtocolTable.A4)
                : Reply(GameProtocolTable.A1, GameProtocolTable.ErrorStatus, GameProtocolTable.DetailKey, GameProtocolTable.A4,
                    GameProtocolTable.LoginMessageKey, message);
            List<ScriptLog.Line> lines = GameWorld.Logged(() => {
                handler.HandleResponse(record);
                manager.Requests.MainThreadQueue.Drain();
            });
            PopupEntry popup = PopupMsgManager.Instance.Last;
            Assert.IsNotNull(popup);
            Assert.AreEqual(shown == "first" ? LocalLang.A.Text0001 : shown, popup.Text);
            Assert.AreEqual(LocalLang.A.Text0048, popup.Title);
            Assert.AreEqual("", LoginStore.RecallFirst());
            Assert.AreEqual(0f, Time.timeScale);
            foreach (ScriptLog.Line line in lines)
                Assert.IsFalse(line.message.Contains(Account), line.message);
        }

        // error code, the text shown (null: none).
        public static readonly object[] CodeCases = {
            new object[] { GameProtocolTable.C35, "MainUI.0525" },
            new object[] { GameProtocolTable.A9, "MiniGames.0742" },
            new object[] { GameProtocolTable.A7, null },
        };

        [TestCaseSource("CodeCases")]
        public void ErrorCodesShowTheirNotices(string code, string shown)
        {
            handler.HandleResponse(Reply(GameProtocolTable.A2, GameProtocolTable.ErrorStatus, GameProtocolTable.DetailKey, code));
            PopupEntry popup = PopupMsgManager.Instance.Last;
            if (shown == null)
                Assert.IsNull(popup);
            else
                Assert.AreEqual(LocalizedText.LookupText(shown), popup.Text);
        }

        [Test]
        public void UnknownActionsChangeNothingAndTheCallbacksStillFire()
        {
            var calls = new List<string>();
            LoginDto record = Reply("no-such-action", GameProtocolTable.SuccessStatus, GameProtocolTable.LoginResultKey, SignIn());
            record.Owner = manager;
            record.Callback = r => calls.Add("callback");
            handler.HandleResponse(record);
            Assert.AreEqual(0, UserDataManager.Instance.SelfUserId);
            Assert.AreEqual("", LoginStore.RecallFirst());
            CollectionAssert.AreEqual(new[] { "callback" }, calls);
        }

        [Test]
        public void TheIdleHandlerWritesNoWarningForAnError()
        {
            manager.Handlers.Register("idle-tests", typeof(IdleResponseHandler));
            manager.Handlers.Register("base-tests", typeof(CallbackOnlyResponseHandler));
            LoginDto idle = Reply(GameProtocolTable.A1, GameProtocolTable.ErrorStatus);
            LoginDto plain = Reply(GameProtocolTable.A1, GameProtocolTable.ErrorStatus);
            Assert.IsFalse(GameWorld.Contains(GameWorld.Logged(() => manager.Handlers.GetHandler("idle-tests").HandleResponse(idle)),
                LogType.Warning, ""));
            Assert.IsTrue(GameWorld.Contains(GameWorld.Logged(() => manager.Handlers.GetHandler("base-tests").HandleResponse(plain)),
                LogType.Warning, ""));
        }
    }
}
