// The HTTP transport on both roads against the game peer: stalled posts time out
// after their last progress, file downloads land whole inside the content folder
// or not at all, refused connections answer 504, common parameters, uploads.
using System;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class HttpTransportTests
    {
        GameServerPeer server;
        AppManager manager;

        [SetUp]
        public void Open()
        {
            server = new GameServerPeer();
            manager = GameWorld.NewManager(server);
        }

        [TearDown]
        public void Shut()
        {
            HttpTransport.connectionState = 2;
            GameWorld.Close(manager);
            server.Dispose();
        }

        ParamObject Request(string action)
        {
            ParamObject p = RequestParamBuilder.BuildParamObject("stalls", action);
            p.Put(GameProtocolTable.RequestIdKey, 1);
            return p;
        }

        // Seconds of stepped time from the post until its callback.
        float TimeToFailure(string fault)
        {
            server.Command("fault " + fault);
            DownLoadData done = null;
            double start = GameFrames.Now();
            manager.Http.Transport.Post(server.GameAddress, Request(fault), record => done = record);
            for (int frame = 0; frame < 600 && done == null; frame++)
            {
                GameFrames.Step(0.1f, 5);
                manager.Http.Transport.SweepIfDue();
            }
            Assert.IsNotNull(done, fault);
            Assert.AreEqual(HttpTransport.TimeoutError, done.error);
            return (float)(GameFrames.Now() - start);
        }

        [Test]
        public void APostThatNeverAnswersEndsThirtyToThirtyThreeSecondsAfterItStarted()
        {
            Assert.That(TimeToFailure("stall"), Is.InRange(30f, 33.2f));
        }

        [Test]
        public void APostThatStallsAfterItsFirstByteEndsThirtyToThirtyThreeSecondsLater()
        {
            server.Command("fault stall-after-byte");
            DownLoadData done = null;
            double start = GameFrames.Now();
            manager.Http.Transport.Post(server.GameAddress, Request("late"), record => done = record);
            WWW transfer = null;
            double firstByte = -1;
            for (int frame = 0; frame < 700 && done == null; frame++)
            {
                GameFrames.Step(0.1f, 5);
                manager.Http.Transport.SweepIfDue();
                if (firstByte < 0 && transfer == null)
                    transfer = CurrentTransfer();
                if (firstByte < 0 && transfer != null && transfer.progress > 0f)
                    firstByte = GameFrames.Now();
            }
            Assert.IsNotNull(done);
            Assert.That(firstByte, Is.GreaterThan(start));
            Assert.That((float)(GameFrames.Now() - firstByte), Is.InRange(30f, 33.2f));
        }

        WWW CurrentTransfer()
        {
            var field = typeof(HttpTransport).GetField("pending", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            var pending = (List<DownLoadData>)field.GetValue(manager.Http.Transport);
            return pending.Count > 0 ? pending[0].www : null;
        }

        // The engine road moves with frames; the worker road on its own thread, bounded by real time.
        static bool Settled(int state, Func<bool> done, AppManager withUpdates)
        {
            return state == 4 ? GameFrames.UntilWithin(done, 30000, withUpdates) : GameFrames.Until(done, 300, withUpdates);
        }

        [TestCase(2)]
        [TestCase(4)]
        public void ADownloadLandsWholeAndA404WritesNoFile(int state)
        {
            HttpTransport.connectionState = state;
            server.Serve("files/a.txt", "hello content");
            string target = DeviceService.contentBasePath + "files/a" + state + ".txt";
            var found = new LoadTask("files/a.txt", 0, ResourceKind.Text) { useCacheKey = true, cacheKey = server.ContentAddress + "files/a.txt" };
            LoadTask done = null;
            manager.Http.DownloadToFile(found.GetCacheKey(), target, task => done = task, found);
            Assert.IsTrue(Settled(state, () => done != null, null));
            Assert.AreEqual("hello content", File.ReadAllText(target));
            Assert.IsFalse(File.Exists(target + ".part"));

            string missing = DeviceService.contentBasePath + "files/none" + state + ".txt";
            var absent = new LoadTask("files/none.txt", 0, ResourceKind.Text) { useCacheKey = true, cacheKey = server.ContentAddress + "files/none.txt" };
            done = null;
            manager.Http.DownloadToFile(absent.GetCacheKey(), missing, task => done = task, absent);
            Assert.IsTrue(Settled(state, () => done != null, null));
            Assert.IsFalse(File.Exists(missing));
            Assert.IsFalse(File.Exists(missing + ".part"));
            Assert.IsFalse(string.IsNullOrEmpty(done.errorText));
        }

        [TestCase(2)]
        [TestCase(4)]
        public void NoDownloadIsWrittenOutsideTheContentFolder(int state)
        {
            HttpTransport.connectionState = state;
            server.Serve("files/b.txt", "outside");
            string outside = Path.Combine(GamePeers.Scratch, "outside" + state + ".txt");
            var task = new LoadTask("files/b.txt", 0, ResourceKind.Text) { useCacheKey = true, cacheKey = server.ContentAddress + "files/b.txt" };
            LoadTask done = null;
            manager.Http.DownloadToFile(task.GetCacheKey(), outside, finished => done = finished, task);
            Assert.IsTrue(Settled(state, () => done != null, null));
            Assert.IsFalse(File.Exists(outside));
        }

        [Test]
        public void APostToARefusedPortAnswers504OnTheWorkerRoad()
        {
            HttpTransport.connectionState = 4;
            DownLoadData done = null;
            var arrived = new System.Threading.ManualResetEvent(false);
            manager.Http.Transport.Post("http://127.0.0.1:9/game", Request("refused"), record => { done = record; arrived.Set(); });
            // The worker's callback comes on its own thread, without frames.
            Assert.IsTrue(arrived.WaitOne(30000));
            Assert.AreEqual(504, done.statusCode);
            Assert.IsFalse(string.IsNullOrEmpty(done.text));
        }

        [Test]
        public void AWorkerPostReachesThePeerAsAMultipartForm()
        {
            HttpTransport.connectionState = 4;
            DownLoadData done = null;
            ParamObject p = Request("worker");
            p.Put("name", "Rex & Co ü");
            var arrived = new System.Threading.ManualResetEvent(false);
            manager.Http.Transport.Post(server.GameAddress, p, record => { done = record; arrived.Set(); });
            Assert.IsTrue(arrived.WaitOne(30000));
            Assert.AreEqual(200, done.statusCode);
            var echo = (System.Collections.Hashtable)((System.Collections.Hashtable)JsonUtil.Decode(done.text))["echo"];
            Assert.AreEqual("Rex & Co \u00fc", echo["name"]);
            server.Expect("post stalls worker 1");
        }

        [Test]
        public void AValueHoldingTheBoundaryIsRefused()
        {
            HttpTransport.connectionState = 4;
            DownLoadData done = null;
            ParamObject p = Request("forged");
            p.Put("note", "x\r\n--" + manager.Http.Transport.Boundary + "\r\nContent-Disposition: form-data; name=\"m\"\r\n\r\nsignin");
            var arrived = new System.Threading.ManualResetEvent(false);
            manager.Http.Transport.Post(server.GameAddress, p, record => { done = record; arrived.Set(); });
            Assert.IsTrue(arrived.WaitOne(30000));
            Assert.AreEqual(504, done.statusCode);
            Assert.IsNull(server.Take("post "));
            Assert.AreNotEqual(new HttpTransport(manager).Boundary, manager.Http.Transport.Boundary);
        }

        [Test]
        public void CommonParametersMakeOneHeaderWithTheLastValues()
        {
            HttpTransport transport = manager.Http.Transport;
            transport.SetCommonParam("k", "first");
            transport.SetCommonParam("k", "second value");
            transport.SetCommonParam("e", "");
            string header = transport.GetCommonHeader();
            StringAssert.Contains("k=second+value;", header);
            StringAssert.Contains("e=;", header);
            Assert.AreEqual(1, header.Split(new[] { "k=" }, StringSplitOptions.None).Length - 1);
            Assert.AreEqual("", transport.GetCommonParam("absent"));
            HttpTransport.connectionState = 2;
            Assert.IsNull(transport.GetProxy());
        }

        [Test]
        public void TheCommonHeaderReachesTheServer()
        {
            manager.Http.SetCommonParam(GameProtocolTable.CommonKeyUserId, "42");
            manager.Http.Send(Request("headed"));
            StringAssert.Contains("uid=42;", GameFrames.Expect(server, "common ", manager));
        }

        [TestCase(2)]
        [TestCase(4)]
        public void AnUploadReachesThePeerAsOneFileWithItsName(int state)
        {
            HttpTransport.connectionState = state;
            string folder = DeviceService.contentBasePath + "voice";
            Directory.CreateDirectory(folder);
            string path = folder + "/clip" + state + ".spx";
            var bytes = new byte[5000];
            for (int i = 0; i < bytes.Length; i++)
                bytes[i] = (byte)(i * 7);
            File.WriteAllBytes(path, bytes);
            var record = manager.CreateDto<BaseDto>();
            record.ModuleName = "voice";
            record.ActionName = "up";
            bool answered = false;
            record.ServiceCallback = done => answered = true;
            manager.Http.UploadFile(server.UploadAddress, "file", path, "audio/speex", record);
            // The worker road moves on its own thread, whatever the frames do: wait on the peer.
            string line = state == 4 ? server.Expect("upload ") : GameFrames.Expect(server, "upload ", manager);
            string[] parts = line.Split(' ');
            Assert.AreEqual("file", parts[1]);
            Assert.AreEqual("/clip" + state + ".spx", parts[2]);
            Assert.AreEqual("5000", parts[3]);
            Assert.AreEqual(CommonUtil.FileMd5(path), parts[4]);
            Assert.IsTrue(Settled(state, () => answered, manager));
        }
    }
}
