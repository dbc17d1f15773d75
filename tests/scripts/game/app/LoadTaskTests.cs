// Load tasks against the content peer: shared tasks, retries, the download slots,
// refused files, release, and what the loaders do with paths and drops.
using System;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class LoadTaskTests
    {
        GameServerPeer server;
        AppManager manager;
        static int run;
        string folder;

        [SetUp]
        public void Open()
        {
            server = new GameServerPeer();
            manager = GameWorld.NewManager(server);
            folder = "load" + (++run) + "/";
        }

        [TearDown]
        public void Shut()
        {
            GameFrames.Until(() => GameUtil.FreeDownloadSlots == GameUtil.DownloadSlots && GameUtil.WaitingCount == 0
                && GameUtil.FinishedCount == 0, 300, manager);
            GameWorld.Close(manager);
            server.Dispose();
        }

        [Test]
        public void TwoLoadsOfOnePathShareTheTaskAndEachSeesItsListener()
        {
            server.Serve(folder + "shared.txt", "shared text");
            var seen = new List<string>();
            LoadTask first = GameUtil.LoadAsync<string>(folder + "shared.txt", task => seen.Add((string)task.CurrentListener + ":" + task.Result), "one", false);
            LoadTask second = GameUtil.LoadAsync<string>(folder + "shared.txt", task => seen.Add((string)task.CurrentListener + ":" + task.Result), "two", false);
            Assert.AreSame(first, second);
            Assert.IsTrue(GameFrames.Until(() => seen.Count == 2, 300, manager));
            CollectionAssert.AreEqual(new[] { "one:shared text", "two:shared text" }, seen);
            Assert.AreEqual("shared text", File.ReadAllText(first.GetUrl()));
            Assert.AreEqual("shared text", GameUtil.resourceCache[folder + "shared.txt"]);
        }

        [Test]
        public void AFileThatFailsThreeTimesCompletesOnceWithoutResult()
        {
            int completions = 0;
            LoadTask task = GameUtil.LoadAsync<string>(folder + "absent.txt", done => completions++, null, false);
            Assert.IsTrue(GameFrames.Until(() => completions > 0, 400, manager));
            GameFrames.Run(20, manager);
            Assert.AreEqual(1, completions);
            Assert.AreEqual(0, task.retriesLeft);
            for (int attempt = 0; attempt < 3; attempt++)
                server.Expect("content " + folder + "absent.txt 404");
            Assert.IsNull(server.Take("content "));
            Assert.IsNull(task.Result);
            Assert.IsFalse(string.IsNullOrEmpty(task.WwwError));
            Assert.IsFalse(File.Exists(task.GetUrl()));
        }

        [Test]
        public void ARefusedFileIsNotRetried()
        {
            server.Serve(folder + "refused.txt", "{\"" + GameProtocolTable.StatusKey + "\": \"" + GameProtocolTable.ContentErrorStatus + "\"}");
            int completions = 0;
            LoadTask task = GameUtil.LoadAsync<string>(folder + "refused.txt", done => completions++, null, false);
            Assert.IsTrue(GameFrames.Until(() => completions > 0, 300, manager));
            server.Expect("content " + folder + "refused.txt 200");
            Assert.IsNull(server.Take("content "));
            Assert.IsNull(task.Result);
            Assert.AreEqual("", task.errorText);
        }

        [Test]
        public void OfElevenTasksTenStartInTenFramesAndTheLastAfterOneEnds()
        {
            for (int i = 0; i < 11; i++)
                server.Serve(folder + "f" + i + ".txt", "file " + i);
            var done = new List<LoadTask>();
            for (int i = 0; i < 11; i++)
                GameUtil.StartTask(new LoadTask(folder + "f" + i + ".txt", 0, ResourceKind.Text, done.Add, null)
                    { useCacheKey = true, cacheKey = server.ContentAddress + folder + "f" + i + ".txt" });
            for (int frame = 1; frame <= 10; frame++)
            {
                manager.Update();
                Assert.AreEqual(GameUtil.DownloadSlots - frame, GameUtil.FreeDownloadSlots, "frame " + frame);
            }
            Assert.AreEqual(1, GameUtil.WaitingCount);
            manager.Update();
            Assert.AreEqual(1, GameUtil.WaitingCount);
            Assert.IsTrue(GameFrames.Until(() => done.Count == 11, 400, manager));
            Assert.AreEqual(0, GameUtil.WaitingCount);
        }

        [Test]
        public void AfterTheReleaseTheTaskIsEmptyAndTheCacheKeepsTheObject()
        {
            server.Serve(folder + "kept.txt", "kept");
            LoadTask loaded = null;
            GameUtil.LoadAsync<string>(folder + "kept.txt", task => loaded = task, null, false);
            Assert.IsTrue(GameFrames.Until(() => loaded != null, 300, manager));
            Assert.AreEqual("kept", loaded.Result);
            GameFrames.Run(40, manager);
            Assert.IsNull(loaded.Www);
            Assert.AreEqual("kept", GameUtil.resourceCache[folder + "kept.txt"]);
            // A second load finds the cache: at once, no download.
            LoadTask again = null;
            GameUtil.LoadAsync<string>(folder + "kept.txt", task => again = task, null, false);
            Assert.IsNotNull(again);
            Assert.IsTrue(again.IsDone);
        }

        [Test]
        public void AnEmptyPathAndAPathOutsideTheContentFolderCompleteEmpty()
        {
            GameWorld.LogEverything();
            try
            {
                var seen = new List<LoadTask>();
                var lines = GameWorld.Logged(() =>
                {
                    Assert.IsNull(GameUtil.LoadAsync<string>("", seen.Add, null, false));
                    GameUtil.LoadAsync<string>("../../../../../../etc/hostname", seen.Add, null, false);
                    GameFrames.Run(2, manager);
                });
                Assert.AreEqual(2, seen.Count);
                Assert.IsNull(seen[0]);
                Assert.IsNull(seen[1].Result);
                Assert.IsTrue(GameWorld.Contains(lines, LogType.Warning, "empty path"));
                Assert.IsTrue(GameWorld.Contains(lines, LogType.Warning, "outside the content folder"));
                Assert.IsNull(server.Take("content "));
            }
            finally
            {
                GameWorld.LogNothing();
            }
        }

        [Test]
        public void ASecondTaskForAWaitingPathCompletesEmptyAndTheFirstStays()
        {
            server.Serve(folder + "twice.txt", "twice");
            var done = new List<string>();
            var waiting = new LoadTask(folder + "twice.txt", 0, ResourceKind.Text, task => done.Add("first"), null);
            var late = new LoadTask(folder + "twice.txt", 0, ResourceKind.Text, task => done.Add("second"), null);
            GameUtil.StartTask(waiting);
            GameUtil.StartTask(late);
            GameFrames.Run(1);
            CollectionAssert.AreEqual(new[] { "second" }, done);
            Assert.IsTrue(GameFrames.Until(() => done.Count == 2, 300, manager));
            Assert.AreEqual("first", done[1]);
        }

        [Test]
        public void WithoutNetworkADownloadFailsAtOnce()
        {
            Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "none");
            manager.Http.RefreshReachability();
            try
            {
                int completions = 0;
                LoadTask task = GameUtil.LoadAsync<string>(folder + "offline.txt", done => completions++, null, false);
                GameFrames.Run(3, manager);
                Assert.AreEqual(1, completions);
                Assert.AreEqual(0, task.retriesLeft);
            }
            finally
            {
                Environment.SetEnvironmentVariable("NORVA_REACHABILITY", "lan");
                manager.Http.RefreshReachability();
            }
        }

        [Test]
        public void VersionedPathsAndAddresses()
        {
            var task = new LoadTask("pets/rex.png", 4, ResourceKind.Texture);
            Assert.AreEqual(DeviceService.contentBasePath + "pets/rex.png" + GameProtocolTable.VersionSeparator + "4", task.GetUrl());
            Assert.AreEqual(GameProtocolTable.FileScheme + task.GetUrl(), task.GetFileUrl());
            Assert.AreEqual(server.ContentAddress + "pets/rex.png", task.GetCacheKey());
            task.kind = ResourceKind.Bundle;
            Assert.AreEqual(server.ContentAddress + GameProtocolTable.BundleKeySeparator + GameProtocolTable.DeviceTag + "/pets/rex.png", task.GetCacheKey());
            var local = new LoadTask("a.txt", 2) { isLocal = true };
            Assert.AreEqual(Application.streamingAssetsPath + "a.txt", local.GetUrl());
            Assert.IsNull(new LoadTask().GetUrl());
        }
    }
}
