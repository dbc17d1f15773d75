// The log wrapper's gate: what reaches the engine's log at each level.
using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class LogUtilTests
    {
        static readonly FieldInfo LevelField = typeof(LogUtil).GetField("logLevel", BindingFlags.NonPublic | BindingFlags.Static);
        object savedLevel;

        [SetUp]
        public void SaveLevel() { savedLevel = LevelField.GetValue(null); }

        [TearDown]
        public void RestoreLevel() { LevelField.SetValue(null, savedLevel); }

        public static void SetLevel(int level) { LevelField.SetValue(null, (LogLevel)level); }

        static List<ScriptLog.Line> EveryOperation()
        {
            return ScriptLog.Lines(() =>
            {
                LogUtil.Log("normal ", 1);
                LogUtil.LogWarning("warning ", 2);
                LogUtil.LogException(new InvalidOperationException("exception 3"));
                LogUtil.LogError("error ", 4);
                LogUtil.LogFramedA("framed");
                LogUtil.Break();
                LogUtil.DrawLine(Vector3.zero, Vector3.one);
                LogUtil.DrawLine(Vector3.zero, Vector3.one, Color.red, 1f, false);
                LogUtil.DrawDirection(Vector3.zero, Vector3.up, Color.green);
            });
        }

        static int Count(List<ScriptLog.Line> lines, LogType type, string text)
        {
            int count = 0;
            foreach (ScriptLog.Line line in lines)
                if (line.type == type && line.message.Contains(text))
                    count++;
            return count;
        }

        [Test]
        public void InitSetsTheConfiguredLevelOff()
        {
            SetLevel(1);
            LogUtil.Init();
            Assert.AreEqual(LogLevel.Off, LevelField.GetValue(null));
            Assert.IsFalse(LogUtil.IsVerbose());
            CollectionAssert.IsEmpty(EveryOperation());
        }

        // level, normal lines, warnings, exceptions (the error report never counts).
        [TestCase(0, 0, 0, 0)]
        [TestCase(1, 2, 1, 1)]
        [TestCase(2, 0, 1, 1)]
        [TestCase(7, 0, 1, 1)]
        public void EachLevelLetsItsKindsThrough(int level, int normal, int warnings, int exceptions)
        {
            SetLevel(level);
            List<ScriptLog.Line> lines = EveryOperation();
            Assert.AreEqual(normal, Count(lines, LogType.Log, ""), string.Join("; ", lines));
            Assert.AreEqual(warnings, Count(lines, LogType.Warning, "warning 2"), string.Join("; ", lines));
            Assert.AreEqual(exceptions, Count(lines, LogType.Exception, "exception 3"), string.Join("; ", lines));
            Assert.AreEqual(0, Count(lines, LogType.Error, ""), string.Join("; ", lines));
            Assert.AreEqual(normal + warnings + exceptions, lines.Count, string.Join("; ", lines));
        }

        [Test]
        public void PartsJoinWithoutSeparatorsAndNullsAddNothing()
        {
            SetLevel(1);
            List<ScriptLog.Line> lines = ScriptLog.Lines(() =>
            {
                LogUtil.Log("a", 5, null, "b");
                LogUtil.Log((object[])null);
                LogUtil.LogFramedB("x");
            });
            Assert.AreEqual(3, lines.Count);
            Assert.AreEqual("a5b", lines[0].message);
            Assert.AreEqual("", lines[1].message);
            StringAssert.Contains("x", lines[2].message);
        }

        [Test]
        public void DebugOutputIsWantedWhenTheLogIsOnOrTheBuildIsADebugBuild()
        {
            bool savedBuild = LogUtil.isDebugBuild;
            try
            {
                foreach (int level in new[] { 0, 1, 2 })
                    foreach (bool debugBuild in new[] { false, true })
                    {
                        SetLevel(level);
                        LogUtil.isDebugBuild = debugBuild;
                        Assert.AreEqual(level != 0 || debugBuild, LogUtil.IsDebug(), level + " " + debugBuild);
                    }
            }
            finally
            {
                LogUtil.isDebugBuild = savedBuild;
            }
        }

        [Test]
        public void ErrorReportsAreNeverWritten()
        {
            foreach (int level in new[] { 0, 1, 2 })
            {
                SetLevel(level);
                CollectionAssert.IsEmpty(ScriptLog.Lines(() => LogUtil.LogError("lost ", level)));
            }
        }

        [Test]
        public void SecretValuesAreMaskedInLines()
        {
            SecretMask.Register("password");
            SetLevel(1);
            List<ScriptLog.Line> lines = ScriptLog.Lines(() =>
            {
                LogUtil.Log("sent {\"user\": \"ann\", \"password\": \"hunter2\"}");
                LogUtil.LogWarning("form password=hunter2&user=ann");
            });
            Assert.AreEqual(2, lines.Count);
            foreach (ScriptLog.Line line in lines)
            {
                StringAssert.DoesNotContain("hunter2", line.message);
                StringAssert.Contains(SecretMask.MaskedValue, line.message);
                StringAssert.Contains("ann", line.message);
            }
        }

        // text, masked form (one secret key: "password").
        [TestCase("{\"password\":\"a\\\"b\", \"x\": 1}", "{\"password\":\"********\", \"x\": 1}")]
        [TestCase("{\"password\" : 1234}", "{\"password\" : ********}")]
        [TestCase("password=abc&password=def", "password=********&password=********")]
        [TestCase("mypassword=abc", "mypassword=abc")]
        [TestCase("no secret here", "no secret here")]
        [TestCase("\"password\"", "\"password\"")]
        public void MaskCoversJsonMembersAndFormPairs(string text, string masked)
        {
            SecretMask.Register("password");
            Assert.AreEqual(masked, SecretMask.Apply(text));
        }
    }
}
