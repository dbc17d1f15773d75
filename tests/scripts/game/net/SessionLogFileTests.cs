// The session log file: line forms, the size cap tested when a session opens it,
// masked secrets and lines from several threads.
using System;
using System.IO;
using System.Text;
using System.Threading;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class SessionLogFileTests
    {
        string folder;
        Func<DateTime> savedClock;

        string LogPath { get { return Path.Combine(folder, GameProtocolTable.SessionLogFileName); } }

        [SetUp]
        public void MakeFolder()
        {
            folder = Path.Combine(Path.GetTempPath(), "norva-session-log-" + Guid.NewGuid().ToString("N"), "content");
            savedClock = CommonUtil.LocalClock;
            var at = new DateTime(2025, 6, 1, 12, 30, 0);
            CommonUtil.LocalClock = () => at;
            SessionLogFile.Close();
        }

        [TearDown]
        public void RemoveFolder()
        {
            SessionLogFile.Close();
            CommonUtil.LocalClock = savedClock;
            Directory.Delete(Path.GetDirectoryName(folder), true);
        }

        [Test]
        public void LinesCarryTimeLabelAndMessage()
        {
            SessionLogFile.Write(folder, 2, "careful\nat line 3");
            SessionLogFile.Write(folder, 0, "broken");
            SessionLogFile.Write(folder, 3, "plain");
            SessionLogFile.Write(folder, 4, null);
            string now = CommonUtil.NowText();
            string expected = now + " [WARNING] : careful\nat line 3\n" + now + " [ERROR] : broken\n" + now + ": plain\n" + now + ": \n";
            SessionLogFile.Close();
            Assert.AreEqual(expected, File.ReadAllText(LogPath));
        }

        [TestCase(1048576, 0)]
        [TestCase(1048575, 1048575)]
        [TestCase(10, 10)]
        public void AFileAtTheCapIsStartedAnew(int size, int kept)
        {
            Directory.CreateDirectory(folder);
            File.WriteAllBytes(LogPath, new byte[size]);
            SessionLogFile.Write(folder, 3, "x");
            SessionLogFile.Close();
            Assert.AreEqual(kept + CommonUtil.NowText().Length + 4, new FileInfo(LogPath).Length);
            // The cap is tested only when a session opens the file.
            File.WriteAllBytes(LogPath, new byte[1048576]);
            SessionLogFile.Open(folder);
            SessionLogFile.Open(folder);
            SessionLogFile.Write(folder, 3, "y");
            SessionLogFile.Close();
            Assert.AreEqual(CommonUtil.NowText().Length + 4, new FileInfo(LogPath).Length);
        }

        [Test]
        public void SecretValuesAreMasked()
        {
            SessionLogFile.Write(folder, 3, "post password=hunter2&user=ann {\"token\": \"abc\", \"receipt\": \"MIIT\"}");
            SessionLogFile.Close();
            string text = File.ReadAllText(LogPath);
            StringAssert.DoesNotContain("hunter2", text);
            StringAssert.DoesNotContain("abc", text);
            StringAssert.DoesNotContain("MIIT", text);
            StringAssert.Contains("user=ann", text);
        }

        [Test]
        public void LinesFromSeveralThreadsStayWhole()
        {
            var threads = new Thread[4];
            for (int t = 0; t < threads.Length; t++)
            {
                int index = t;
                threads[t] = new Thread(() =>
                {
                    for (int i = 0; i < 200; i++)
                        SessionLogFile.Write(folder, 3, "thread " + index + " line " + i + " " + new string('x', 100));
                });
                threads[t].Start();
            }
            foreach (Thread thread in threads)
                thread.Join();
            SessionLogFile.Close();
            string[] lines = File.ReadAllLines(LogPath, Encoding.UTF8);
            Assert.AreEqual(800, lines.Length);
            foreach (string line in lines)
                StringAssert.IsMatch("^" + System.Text.RegularExpressions.Regex.Escape(CommonUtil.NowText()) + ": thread [0-3] line [0-9]+ x{100}$", line);
        }
    }
}
