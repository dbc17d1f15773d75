// The global constants on the host's 1136 x 640 screen, and the threshold lookups.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GameConstTests
    {
        [Test]
        public void ScalesAgainstTheDesignResolution()
        {
            Assert.AreEqual(1136f, GameConst.ScreenWidth);
            Assert.AreEqual(640f, GameConst.ScreenHeight);
            Assert.AreEqual(1.109375f, GameConst.ScaleX);
            Assert.AreEqual(0.8333333f, GameConst.ScaleY);
            Assert.AreEqual((float)(640 / 768.0), GameConst.ScaleY);
        }

        [Test]
        public void SeparatorsAndLimits()
        {
            Assert.AreEqual('|', GameConst.ListSeparator);
            Assert.AreEqual(',', GameConst.ItemSeparator);
            Assert.AreEqual(new[] { 6, 14, 5, 20 },
                new[] { GameConst.InputLengthMinA, GameConst.InputLengthMaxA, GameConst.InputLengthMinB, GameConst.InputLengthMaxB });
        }

        [Test]
        public void TablesAscend()
        {
            Assert.AreEqual(100, GameConst.LevelThresholds.Length);
            Assert.AreEqual(9, GameConst.RankThresholds.Length);
            foreach (int[] table in new[] { GameConst.LevelThresholds, GameConst.RankThresholds })
                for (int i = 1; i < table.Length; i++)
                    Assert.Greater(table[i], table[i - 1]);
        }

        [Test]
        public void RankLookups()
        {
            int[] rank = GameConst.RankThresholds;
            Assert.AreEqual(9, GameConst.FindRank(rank[8] + 1));
            Assert.AreEqual(0, GameConst.FindRank(rank[0]));
            Assert.AreEqual(3, GameConst.FindRank(rank[2] + 1));
            Assert.AreEqual(3, GameConst.FindRank(rank[3]));
            Assert.AreEqual(rank[0], GameConst.RankStep(-3));
            Assert.AreEqual(rank[0], GameConst.RankStep(0));
            Assert.AreEqual(rank[4] - rank[3], GameConst.RankStep(4));
            Assert.AreEqual(rank[8] - rank[7], GameConst.RankStep(9));
            Assert.AreEqual(rank[8] - rank[7], GameConst.RankStep(50));
        }

        [Test]
        public void LevelSteps()
        {
            int[] level = GameConst.LevelThresholds;
            Assert.AreEqual(level[1] - level[0], GameConst.LevelStep(1));
            Assert.AreEqual(level[50] - level[49], GameConst.LevelStep(50));
            Assert.AreEqual(level[99] - level[98], GameConst.LevelStep(99));
            Assert.AreEqual(level[99] - level[98], GameConst.LevelStep(100));
            Assert.AreEqual(level[99] - level[98], GameConst.LevelStep(150));
        }
    }
}
