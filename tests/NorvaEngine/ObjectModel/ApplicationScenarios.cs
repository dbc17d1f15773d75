// The platform side of Application: the log hook, the capture authorization, the
// player's facts and folders, screenshots and the external-call log.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class ApplicationScenarios
    {
        static List<string> s_Received = new List<string>();

        static void Collect(string message, string stackTrace, LogType type)
        {
            s_Received.Add(type + ":" + message);
        }

        public static void LogCallbackSeesEntriesUntilRemoved()
        {
            s_Received.Clear();
            Application.RegisterLogCallback(Collect);
            Debug.Log("hooked plain");
            Debug.LogWarning("hooked warning");
            Debug.LogError("hooked error");
            Application.RegisterLogCallback(null);
            Debug.Log("after removal");
            CollectionAssert.AreEqual(new string[] { "Log:hooked plain", "Warning:hooked warning", "Error:hooked error" }, s_Received);
        }

        public static void AuthorizationRequests()
        {
            UserAuthorization both = UserAuthorization.WebCam | UserAuthorization.Microphone;
            Assert.IsTrue(Application.HasUserAuthorization(both));
            AsyncOperation granted = Application.RequestUserAuthorization(both);
            Assert.IsTrue(granted.isDone);
            Assert.AreEqual((UserAuthorization)0, Application.GetUserAuthorizationRequestMode());

            UserAuthorization unknown = (UserAuthorization)4;
            Assert.IsFalse(Application.HasUserAuthorization(unknown | UserAuthorization.WebCam));
            AsyncOperation pending = Application.RequestUserAuthorization(unknown);
            Assert.AreEqual(unknown, Application.GetUserAuthorizationRequestMode());
            AsyncOperation refused = Application.RequestUserAuthorization(UserAuthorization.WebCam);
            NullReferenceException e = Assert.Throws<NullReferenceException>(() => { bool done = refused.isDone; });
            Assert.AreEqual("GetRef", e.Message);

            Application.ReplyToUserAuthorizationRequest(false);
            Assert.AreEqual((UserAuthorization)0, Application.GetUserAuthorizationRequestMode());
            Assert.IsFalse(Application.HasUserAuthorization(unknown));
            Assert.IsTrue(pending.isDone);
        }

        // The native side set the documents and caches folders, the language and the reachability.
        public static void FactsAndFolders()
        {
            Assert.AreEqual(RuntimePlatform.IPhonePlayer, Application.platform);
            Assert.IsTrue(Application.isMobilePlatform);
            Assert.IsFalse(Application.isOtherPlatformGroup);
            Assert.IsTrue(Application.isPlayer);
            StringAssert.EndsWith("/Data", Application.dataPath);
            Assert.AreEqual(Application.dataPath + "/Raw", Application.streamingAssetsPath);
            StringAssert.EndsWith("/docs/nested", Application.persistentDataPath);
            Assert.IsTrue(System.IO.Directory.Exists(Application.persistentDataPath));
            Assert.AreEqual("", Application.temporaryCachePath);
            Assert.AreEqual("", Application.srcValue);
            Assert.AreEqual("", Application.absoluteUrl);
            Assert.AreEqual(SystemLanguage.Portuguese, Application.systemLanguage);
            Assert.AreEqual(NetworkReachability.ReachableViaCarrierDataNetwork, Application.internetReachability);
            Assert.AreEqual(0, Application.GetBuildNorvaVersion());
            Application.targetFrameRate = 30;
            Assert.AreEqual(30, Application.targetFrameRate);
            Application.CommitSuicide(7);
            Application.ExternalEval("hello()");
            Application.ExternalEval("");
        }

        public static void Quit() { Application.Quit(); }
        public static void QuitAndCancel()
        {
            Application.Quit();
            Application.CancelQuit();
        }

        public static void LargeScreenshot() { Application.CaptureScreenshot("shot.png", 100); }
        public static void NegativeScreenshot() { Application.CaptureScreenshot("second.png", -3); }
    }
}
