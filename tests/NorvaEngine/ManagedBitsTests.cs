// The script-side results against the checked-in bit table; the engine's own
// runtime compares the same table (see EngineMathTests.cpp).
using System;
using System.IO;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ManagedBitsTests
    {
        [Test]
        public void MatchTheCheckedInTable()
        {
            string path = Environment.GetEnvironmentVariable("NORVA_MANAGED_BITS");
            if (string.IsNullOrEmpty(path))
                Assert.Ignore("NORVA_MANAGED_BITS names the table");
            string expected = File.ReadAllText(path);
            string actual = ManagedBits.Compute();
            string[] expectedLines = expected.Split('\n'), actualLines = actual.Split('\n');
            for (int i = 0; i < Math.Min(expectedLines.Length, actualLines.Length); i++)
                Assert.AreEqual(expectedLines[i], actualLines[i], "line {0}", i + 1);
            Assert.AreEqual(expectedLines.Length, actualLines.Length);
        }
    }
}
