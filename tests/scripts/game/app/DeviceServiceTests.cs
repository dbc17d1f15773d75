// The device service: its content folders, the native request road through the
// plug-in stand-in (replies a frame later to "Global"), device facts and language.
using System;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class DeviceServiceTests
    {
        AppManager manager;
        GameObject global;

        [SetUp]
        public void Open()
        {
            manager = GameWorld.NewManager(null);
            global = new GameObject("Global");
            global.AddComponent<AppRoot>();
        }

        [TearDown]
        public void Shut()
        {
            NorvaEngine.Object.Destroy(global);
            DeviceService.nativeCallsDisabled = false;
            GameWorld.Close(manager);
        }

        [Test]
        public void TheDeviceContentLiesUnderTheApplicationsCacheFolder()
        {
            string application = Path.GetDirectoryName(Application.persistentDataPath) + "/";
            Assert.AreEqual(application + "Library/Caches/", DeviceService.ContentRoot);
            Assert.AreEqual(application + "Library/Caches/content/en/3/", DeviceService.contentBasePath);
            Assert.AreEqual(Application.persistentDataPath + "/", DeviceService.localDataPath);
            Assert.AreEqual(GameProtocolTable.DeviceTag, DeviceService.platformTag);
            Assert.AreEqual(DeviceService.ContentRoot, LocalStoreBase.ContentFolder);
            Assert.AreEqual(1, DeviceService.enabledLanguageTags["en"]);
        }

        [Test]
        public void AServerFolderOnlyMovesTheContentInsideTheRoot()
        {
            DeviceService.RebuildContentPath("Library/Caches/other/");
            StringAssert.EndsWith("Library/Caches/other/en/3/", DeviceService.contentBasePath);
            DeviceService.RebuildContentPath("../../../../tmp/");
            StringAssert.EndsWith("Library/Caches/other/en/3/", DeviceService.contentBasePath);
            DeviceService.SetContentPart("v2/");
            StringAssert.EndsWith("other/en/3/v2/", DeviceService.contentBasePath);
            DeviceService.SetContentPart("v3/");
            StringAssert.EndsWith("other/en/3/v3/", DeviceService.contentBasePath);
            DeviceService.SetContentPart("../../../../../../");
            StringAssert.EndsWith("other/en/3/v3/", DeviceService.contentBasePath);
        }

        [Test]
        public void ASecondCommandOfOneNameReplacesTheFirstAndItsReplyCompletesIt()
        {
            var calls = new List<string>();
            var first = manager.CreateDto<NativeCommandDto>();
            first.Callback = done => calls.Add("first");
            var second = manager.CreateDto<NativeCommandDto>();
            second.Callback = done => calls.Add("second " + done.GetResult<string>(GameProtocolTable.NativeStatusKey));
            DeviceService.SendNativeRequest(NativeCommandDto.Pay, first);
            DeviceService.SendNativeRequest(NativeCommandDto.Pay, second);
            Assert.AreSame(second, DeviceService.GetPendingRequest(NativeCommandDto.Pay));
            GameFrames.Run(1, manager);
            Assert.IsNotNull(DeviceService.GetPendingRequest(NativeCommandDto.Pay));
            GameFrames.Run(2, manager);
            CollectionAssert.AreEqual(new[] { "second 0" }, calls);
            Assert.IsNull(DeviceService.GetPendingRequest(NativeCommandDto.Pay));
            Assert.AreEqual(NativeCommandDto.Pay, second.ActionName);
        }

        [Test]
        public void WithNativeCallsDisabledCommandsAreFiledButNotSent()
        {
            DeviceService.nativeCallsDisabled = true;
            var record = manager.CreateDto<NativeCommandDto>();
            DeviceService.SendNativeRequest(NativeCommandDto.Pay, record);
            GameFrames.Run(3, manager);
            Assert.AreSame(record, DeviceService.GetPendingRequest(NativeCommandDto.Pay));
            Assert.AreEqual("", DeviceService.CallNativeRetRaw("label", "{\"method\": \"getMiei\"}"));
            Assert.IsTrue(DeviceService.RemovePendingRequest(NativeCommandDto.Pay));
            Assert.IsFalse(DeviceService.RemovePendingRequest(NativeCommandDto.Pay));
        }

        [Test]
        public void AStampedCommandWithoutNameSendsNothing()
        {
            string stamp = DeviceService.lastStamp;
            DeviceService.SendStampedNativeRequest("", 1);
            Assert.AreEqual(stamp, DeviceService.lastStamp);
            DeviceService.SendStampedNativeRequest(NativeCommandDto.OpenListener, 3);
            Assert.AreNotEqual(stamp, DeviceService.lastStamp);
            NativeCommandDto filed = DeviceService.GetPendingRequest(NativeCommandDto.OpenListener);
            Assert.AreEqual(DeviceService.lastStamp, filed.Param.GetParam<string>("time_stamp"));
            GameFrames.Run(3, manager);
            Assert.AreEqual(0.5f, SpeechAdapter.LastVolume);
            Assert.AreEqual("hello", SpeechAdapter.LastResult.text);
        }

        [Test]
        public void TheDeviceIdComesFromThePlugInAndTheDescriptionFromTheEngine()
        {
            string id = DeviceService.GetDeviceId();
            Assert.AreEqual(36, id.Length);
            Assert.AreEqual(id, File.ReadAllText(Environment.GetEnvironmentVariable("NORVA_DEVICE_ID_PATH")).Trim());
            string description = DeviceService.GetSystemDescription();
            StringAssert.StartsWith("model: " + SystemInfo.deviceModel + " name: ", description);
            StringAssert.EndsWith(" memory: " + SystemInfo.systemMemorySize, description);
            Assert.AreEqual(GameProtocolTable.NativeChannelConfigured, DeviceService.GetChannel());
            Assert.IsFalse(DeviceService.IsNotChannel(GameProtocolTable.NativeChannelConfigured));
            Assert.IsTrue(DeviceService.IsNotConfigNumber(5));
            Assert.IsFalse(DeviceService.IsChannelInGroup());
        }

        [Test]
        public void TheLanguageResolvesOnce()
        {
            DeviceService.languageIndex = 0;
            DeviceService.ResolveLanguage();
            Assert.AreEqual(1, DeviceService.GetLanguageIndex());
            DeviceService.ResolveLanguage();
            Assert.AreEqual(1, DeviceService.GetLanguageIndex());
            Assert.IsNotNull(DeviceService.GetSystemLanguage());
        }

        [Test]
        public void ReturnValueCallsAnswerTextOrParameters()
        {
            ParamObject answer = DeviceService.CallNativeRet<ParamObject>(NativeCommandDto.GetDeviceId, null);
            Assert.AreEqual(36, answer.GetParam<string>(GameProtocolTable.NativeDeviceIdKey).Length);
            StringAssert.Contains("miei", DeviceService.CallNativeRet<string>(NativeCommandDto.GetDeviceId, null));
            Assert.IsNull(DeviceService.CallNativeRet<System.Text.StringBuilder>(NativeCommandDto.GetDeviceId, null));
            Assert.IsNull(DeviceService.CallNativeRetFor<string>(null));
            DeviceService.OpenUrl(null);
            DeviceService.OpenUrl("");
        }
    }
}
