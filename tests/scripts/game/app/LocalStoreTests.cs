// The local stores: registration with the version suffix, folders made on first
// use, whole-file saves through a temporary file, lenient opening, paths kept in
// the content folder, closing, and the byte stores.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Text;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class LocalStoreTests
    {
        static readonly FieldInfo LevelField = typeof(LogUtil).GetField("logLevel", BindingFlags.NonPublic | BindingFlags.Static);

        string root;
        string savedFolder;
        LocalStoreManager stores;

        [SetUp]
        public void MakeContentFolder()
        {
            root = Path.Combine(Path.GetTempPath(), "norva-stores-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(root);
            savedFolder = LocalStoreBase.ContentFolder;
            LocalStoreBase.ContentFolder = root;
            stores = LocalStoreManager.Instance;
            stores.CloseAll();
            LocalByteStoreManager.Instance.CloseAll();
        }

        [TearDown]
        public void RemoveContentFolder()
        {
            stores.CloseAll();
            LocalByteStoreManager.Instance.CloseAll();
            LocalStoreBase.ContentFolder = savedFolder;
            Directory.Delete(root, true);
        }

        string In(string relative) { return root + "/" + relative; }

        [Test]
        public void FoldersAreMadeOnFirstUseAndTheVersionFollowsTheExtension()
        {
            stores.RegisterStore("s", In("outer/inner/user7.json"));
            string file = In("outer/inner/user7.json" + GameProtocolTable.VersionSeparator + LocalStoreManager.storeVersion);
            Assert.AreEqual(file, stores.GetFileName("s"));
            Assert.IsFalse(Directory.Exists(In("outer")));
            stores.SetValue("s", "k", 5);
            Assert.AreEqual("{\"k\":5}", File.ReadAllText(file));
            Assert.AreEqual(5, stores.GetValue<int>("s", "k"));
            CollectionAssert.AreEqual(new[] { file }, Directory.GetFiles(In("outer/inner")), "no temporary file is left");
        }

        [Test]
        public void SettingAKeyThenNullLeavesAnEmptyObject()
        {
            stores.RegisterStore("s", In("a.json"));
            stores.SetValue("s", "k", "v");
            stores.SetValue("s", "k", null);
            Assert.AreEqual("{}", File.ReadAllText(stores.GetFileName("s")));
            Assert.AreEqual("d", stores.GetValue("s", "k", "d"));
        }

        [TestCase("not json at all")]
        [TestCase("[1, 2]")]
        [TestCase("42")]
        [TestCase("{\"k\": ")]
        [TestCase("")]
        public void ATextThatIsNoObjectOpensEmpty(string contents)
        {
            stores.RegisterStore("s", In("b.json"));
            File.WriteAllText(stores.GetFileName("s"), contents);
            Assert.AreEqual(0, stores.GetValue("s", "k", 0));
            stores.SetValue("s", "n", 1);
            Assert.AreEqual("{\"n\":1}", File.ReadAllText(stores.GetFileName("s")));
        }

        [Test]
        public void ValuesSurviveReopening()
        {
            stores.RegisterStore("s", In("c.json"));
            stores.SetValue("s", "text", "Zoé \U0001F43E");
            stores.SetValue("s", "big", (1L << 60) + 1);
            stores.SetValue("s", "flag", true);
            stores.SetValue("s", "list", new System.Collections.ArrayList { 1, 2, 3 });
            stores.CloseAll();
            Assert.AreEqual(0L, stores.GetValue<long>("s", "big"), "closed stores are unregistered");
            stores.RegisterStore("s", In("c.json"));
            Assert.AreEqual("Zoé \U0001F43E", stores.GetValue<string>("s", "text"));
            Assert.AreEqual((1L << 60) + 1, stores.GetValue<long>("s", "big"));
            Assert.IsTrue(stores.GetValue<bool>("s", "flag"));
            // Its numbers come back as texts, which reopening copies without failing.
            CollectionAssert.AreEqual(new[] { "1", "2", "3" }, stores.GetValue<System.Collections.ArrayList>("s", "list"));
            stores.SetValue("s", "more", 4);
            stores.CloseAll();
            stores.RegisterStore("s", In("c.json"));
            Assert.AreEqual(4, stores.GetValue<int>("s", "more"));
            Assert.AreEqual((byte)'{', File.ReadAllBytes(stores.GetFileName("s"))[0], "no byte-order mark");
        }

        [Test]
        public void ClosingAllLeavesTheFilesAsTheyWere()
        {
            stores.RegisterStore("s", In("d.json"));
            stores.SetValue("s", "k", 1);
            string file = stores.GetFileName("s");
            stores.CloseAll();
            Assert.IsNull(stores.GetFileName("s"));
            Assert.IsNull(stores.GetStore("s"));
            Assert.AreEqual(3, stores.GetValue("s", "k", 3));
            stores.SetValue("s", "k", 2);
            stores.ClearStore("s");
            Assert.AreEqual("{\"k\":1}", File.ReadAllText(file));
        }

        [Test]
        public void ClearingANeverOpenedStoreOpensItFirst()
        {
            stores.RegisterStore("s", In("e.json"));
            File.WriteAllText(stores.GetFileName("s"), "{\"old\": 1}");
            stores.ClearStore("s");
            Assert.AreEqual("{}", File.ReadAllText(stores.GetFileName("s")));
        }

        [Test]
        public void AClosedStoreRefusesWritesAndARemovedOneIsForgotten()
        {
            stores.RegisterStore("s", In("f.json"));
            stores.SetValue("s", "k", 1);
            stores.CloseStore("s");
            stores.SetValue("s", "k", 2);
            stores.ClearStore("s");
            Assert.AreEqual("{\"k\":1}", File.ReadAllText(stores.GetFileName("s")));
            Assert.AreEqual(1, stores.GetValue<int>("s", "k"));
            stores.RemoveStore("s");
            Assert.IsNull(stores.GetFileName("s"));
            stores.RemoveStore("s");
        }

        [Test]
        public void ARegistrationKeepsAnOpenStoresFile()
        {
            stores.RegisterStore("s", In("g.json"));
            stores.SetValue("s", "k", 1);
            stores.RegisterStore("s", In("h.json"));
            stores.SetValue("s", "k", 2);
            Assert.AreEqual("{\"k\":2}", File.ReadAllText(In("g.json.1")));
            Assert.IsFalse(File.Exists(In("h.json.1")));
        }

        static int CountWarnings(List<ScriptLog.Line> lines, string text)
        {
            int count = 0;
            foreach (ScriptLog.Line line in lines)
                if (line.type == LogType.Warning && line.message.Contains(text))
                    count++;
            return count;
        }

        [Test]
        public void PathsOutsideTheContentFolderStayUnopened()
        {
            object savedLevel = LevelField.GetValue(null);
            LevelField.SetValue(null, LogLevel.Quiet);
            try
            {
                string outside = Path.Combine(Path.GetTempPath(), "norva-outside-" + Guid.NewGuid().ToString("N"));
                foreach (string path in new[] { In("../" + Path.GetFileName(outside) + "/x.json"), outside + "/x.json", root + "-twin/x.json" })
                {
                    stores.RegisterStore("s", path);
                    List<ScriptLog.Line> lines = ScriptLog.Lines(() =>
                    {
                        stores.SetValue("s", "k", 1);
                        Assert.AreEqual(7, stores.GetValue("s", "k", 7));
                    });
                    Assert.AreEqual(2, CountWarnings(lines, "leaves the content folder"), path);
                    Assert.IsFalse(stores.GetStore("s").IsOpen);
                    Assert.IsFalse(Directory.Exists(outside), path);
                    Assert.IsFalse(Directory.Exists(root + "-twin"), path);
                }
                stores.RegisterStore("bare", "nofolder.json");
                stores.SetValue("bare", "k", 1);
                Assert.IsFalse(stores.GetStore("bare").IsOpen);
                Assert.IsFalse(File.Exists("nofolder.json.1"));
            }
            finally
            {
                LevelField.SetValue(null, savedLevel);
            }
        }

        [Test]
        public void ByteStoresHoldTheBytesAlone()
        {
            LocalByteStoreManager bytes = LocalByteStoreManager.Instance;
            bytes.RegisterStore("voice", In("voice/1.spx"), false);
            bytes.RegisterStore("text", In("text.bin"));
            Assert.AreEqual(In("voice/1.spx"), bytes.GetFileName("voice"));
            Assert.AreEqual(In("text.bin.1"), bytes.GetFileName("text"));
            byte[] data = { 0, 1, 2, 255 };
            bytes.SetBytes("voice", data);
            Assert.AreSame(data, bytes.GetBytes("voice"));
            CollectionAssert.AreEqual(data, File.ReadAllBytes(In("voice/1.spx")));
            bytes.SetText("text", "Zoé");
            CollectionAssert.AreEqual(Encoding.UTF8.GetBytes("Zoé"), File.ReadAllBytes(In("text.bin.1")));
            Assert.AreEqual("Zoé", bytes.GetStore("text").GetText());
            bytes.SetText("text", null);
            Assert.AreEqual(0, new FileInfo(In("text.bin.1")).Length);
            bytes.SetBytes("voice", null);
            CollectionAssert.IsEmpty(bytes.GetBytes("voice"));
            bytes.SetBytes("voice", data);
            bytes.ClearStore("voice");
            Assert.AreEqual(0, new FileInfo(In("voice/1.spx")).Length);
            bytes.CloseStore("voice");
            bytes.SetBytes("voice", data);
            Assert.AreEqual(0, new FileInfo(In("voice/1.spx")).Length, "a closed store leaves its file");
            Assert.IsNull(bytes.GetBytes("unregistered"));
            bytes.CloseAll();
            bytes.RegisterStore("voice", In("voice/1.spx"), false);
            File.WriteAllBytes(In("voice/1.spx"), data);
            CollectionAssert.AreEqual(data, bytes.GetBytes("voice"));
        }
    }

    // Saves a growing store without end, for the host to kill and the JSON tool to check.
    public static class StoreSaveLoop
    {
        public static void Run()
        {
            string folder = Environment.GetEnvironmentVariable("NORVA_STORE_SAVE_LOOP");
            LocalStoreBase.ContentFolder = folder;
            LocalStoreManager stores = LocalStoreManager.Instance;
            stores.RegisterStore("loop", folder + "/stores/loop.json");
            int start = stores.GetValue<int>("loop", "round");
            stores.SetValue("loop", "round", start + 1);
            var filler = new StringBuilder();
            for (int i = 0; ; i++)
            {
                filler.Append("Zoé\U0001F43E\"\\ ");
                if (filler.Length > 4000)
                    filler.Length = 0;
                stores.SetValue("loop", "k" + i % 64, filler.ToString() + i);
                stores.SetValue("loop", "n" + i % 16, (1L << 60) + i);
            }
        }
    }
}
