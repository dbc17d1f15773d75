// The data-file catalogue against the content peer: the index, the two lists,
// their versions in the preferences, progress events, and paths that leave the
// content folder.
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class DataFileManagerTests
    {
        GameServerPeer server;
        AppManager manager;
        List<KeyValuePair<DvEventType, object>> events;
        static int run;
        string folder;

        [SetUp]
        public void Open()
        {
            server = new GameServerPeer();
            manager = GameWorld.NewManager(server);
            events = new List<KeyValuePair<DvEventType, object>>();
            foreach (DvEventType id in new[] { DvEventType.LoadDone, DvEventType.LoadCached, DvEventType.LoadProgress })
            {
                DvEventType seen = id;
                manager.AddEventListener(id, payload => events.Add(new KeyValuePair<DvEventType, object>(seen, payload)));
            }
            folder = "data" + (++run) + "/";
            GameUtil.SetPrefInt(GameProtocolTable.DataFileMode2VersionPref, 0);
            GameUtil.SetPrefInt(GameProtocolTable.DataFileMode3VersionPref, 0);
        }

        [TearDown]
        public void Shut()
        {
            GameWorld.Close(manager);
            server.Dispose();
        }

        static string Entry(string id, string path, int version, int mode, string source = GameProtocolTable.DataFileEverySource)
        {
            return "<f id=\"" + id + "\" path=\"" + path + "\" name=\"" + path + "\" ver=\"" + version + "\" kind=\"1\" src=\"" + source
                + "\" mode=\"" + mode + "\"/>";
        }

        static string List(params string[] entries) { return "<files><!-- the list -->" + string.Join("", entries) + "</files>"; }

        int Count(DvEventType id) { return events.FindAll(e => e.Key == id).Count; }

        void LoadIndex(string index)
        {
            server.Serve(folder + "index.xml", index);
            manager.LoadTasks.LoadIndex(folder + "index.xml", folder + "index.xml", null);
        }

        [Test]
        public void AnIndexWithoutEntriesForThisSourceSendsNothing()
        {
            LoadIndex(List(Entry("1", folder + "a.txt", 0, 0, "otherchannel")));
            GameFrames.Expect(server, "content " + folder + "index.xml 200", manager);
            GameFrames.Run(5, manager);
            Assert.AreEqual(0, manager.LoadTasks.Pending);
            Assert.IsNull(manager.LoadTasks.GetTask(folder + "a.txt"));
            CollectionAssert.IsEmpty(events);
            manager.LoadTasks.ParseIndex(List(Entry("2", folder + "b.txt", 0, 0)));
            Assert.IsNotNull(manager.LoadTasks.GetTask(folder + "b.txt"));
        }

        [Test]
        public void TheIndexLoadsItsFilesAndListsAndReportsEachAndTheEnd()
        {
            server.Serve(folder + "plain.txt", "plain");
            server.Serve(folder + "list2.xml", List(Entry("21", folder + "m2a.txt", 1, 0), Entry("22", folder + "plain.txt", 1, 0)));
            server.Serve(folder + "list3.xml", List(Entry("31", folder + "m3a.txt", 1, 0), Entry("32", folder + "m3b.txt", 1, 0)));
            LoadIndex(List(Entry("1", folder + "plain.txt", 0, 0), Entry("2", folder + "list2.xml", 5, 2),
                Entry("3", folder + "list3.xml", 6, 3)));
            Assert.IsTrue(GameFrames.Until(() => Count(DvEventType.LoadDone) == 1, 400, manager));
            Assert.AreEqual(3, Count(DvEventType.LoadCached));
            Assert.AreEqual(2, manager.LoadTasks.Mode2Count);
            Assert.AreEqual(2, manager.LoadTasks.Mode3Count);
            Assert.AreEqual(5, manager.LoadTasks.Mode2Version);
            Assert.AreEqual(6, manager.LoadTasks.Mode3Version);
            // A path in both the mode-2 list and the index gives the list's task.
            LoadTask listed = manager.LoadTasks.GetTask(folder + "plain.txt");
            Assert.AreEqual("22", listed.id);
            Assert.AreEqual("plain", File.ReadAllText(DeviceService.contentBasePath + folder + "plain.txt"));
        }

        [Test]
        public void AnEmptyModeTwoListReportsZeroOfZero()
        {
            var listener = manager.CreateDto<BaseDto>();
            manager.LoadTasks.DownloadMode2List(listener);
            Assert.AreEqual(1, Count(DvEventType.LoadProgress));
            var progress = (object[])events[0].Value;
            Assert.AreEqual(0, progress[1]);
            Assert.AreEqual(0, progress[2]);
            Assert.AreSame(listener, ((LoadTask)progress[0]).CurrentListener);
        }

        [Test]
        public void ModeTwoFilesReportProgressAndAFailureKeepsTheVersionUnstored()
        {
            server.Serve(folder + "ok.txt", "ok");
            manager.LoadTasks.ParseMode2List(List(Entry("1", folder + "ok.txt", 1, 0), Entry("2", folder + "missing.txt", 1, 0)));
            SetVersions(8, 0);
            manager.LoadTasks.DownloadMode2List(manager.CreateDto<BaseDto>());
            Assert.IsTrue(GameFrames.Until(() => Count(DvEventType.LoadProgress) == 2, 400, manager));
            var last = (object[])events[events.Count - 1].Value;
            Assert.AreEqual(2, last[1]);
            Assert.AreEqual(2, last[2]);
            Assert.AreEqual(0, GameUtil.GetPrefInt(GameProtocolTable.DataFileMode2VersionPref));
        }

        [Test]
        public void AModeOneFileOnTheDeviceCompletesWithoutDownloadAndUncached()
        {
            string path = folder + "local.txt";
            var probe = new LoadTask(path, 1);
            Directory.CreateDirectory(Path.GetDirectoryName(probe.GetUrl()));
            File.WriteAllText(probe.GetUrl(), "on the device");
            manager.LoadTasks.ParseMode2List(List(Entry("1", path, 1, 1)));
            SetVersions(9, 0);
            manager.LoadTasks.DownloadMode2List(manager.CreateDto<BaseDto>());
            Assert.AreEqual(1, Count(DvEventType.LoadProgress));
            Assert.IsFalse(GameUtil.resourceCache.ContainsKey(path));
            Assert.IsNull(server.Take("content "));
            Assert.AreEqual(9, GameUtil.GetPrefInt(GameProtocolTable.DataFileMode2VersionPref));
        }

        [Test]
        public void TheModeThreeVersionIsStoredAfterTheLastFile()
        {
            server.Serve(folder + "x.txt", "x");
            server.Serve(folder + "y.txt", "y");
            manager.LoadTasks.ParseMode3List(List(Entry("1", folder + "x.txt", 1, 0), Entry("2", folder + "y.txt", 1, 0)));
            SetVersions(0, 11);
            var versions = new List<int>();
            manager.LoadTasks.DownloadMode3List();
            for (int frame = 0; frame < 400 && versions.Count < 2; frame++)
            {
                GameFrames.Run(1, manager);
                int stored = GameUtil.GetPrefInt(GameProtocolTable.DataFileMode3VersionPref);
                if (versions.Count == 0 && GameUtil.resourceCache.ContainsKey(folder + "x.txt") != GameUtil.resourceCache.ContainsKey(folder + "y.txt"))
                    versions.Add(stored);
                if (GameUtil.resourceCache.ContainsKey(folder + "x.txt") && GameUtil.resourceCache.ContainsKey(folder + "y.txt"))
                    versions.Add(stored);
            }
            CollectionAssert.AreEqual(new[] { 0, 11 }, versions);
        }

        [Test]
        public void ListedPathsOutsideTheContentFolderAreNeitherFetchedNorWritten()
        {
            string outside = "../../../../../../tmp/norva-outside-" + run + ".txt";
            server.Serve("outside.txt", "outside");
            manager.LoadTasks.ParseMode2List(List(Entry("1", outside, 0, 0)));
            SetVersions(4, 0);
            manager.LoadTasks.DownloadMode2List(manager.CreateDto<BaseDto>());
            Assert.IsTrue(GameFrames.Until(() => Count(DvEventType.LoadProgress) == 1, 100, manager));
            Assert.IsFalse(File.Exists("/tmp/norva-outside-" + run + ".txt"));
            Assert.IsNull(server.Take("content "));
        }

        void SetVersions(int mode2, int mode3)
        {
            typeof(DataFileManager).GetField("mode2Version", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .SetValue(manager.LoadTasks, mode2);
            typeof(DataFileManager).GetField("mode3Version", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .SetValue(manager.LoadTasks, mode3);
        }
    }
}
