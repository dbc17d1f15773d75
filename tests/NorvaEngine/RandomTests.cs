// Random: the seeded sequence to the bit, the ranges and their ends, and the
// geometric draws.
using System;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture, EngineOnly]
    public class RandomTests : EngineAwareFixture
    {
        [Test]
        public void SeedZeroDrawsTheKnownSequence()
        {
            NorvaEngine.Random.seed = 0;
            Assert.AreEqual(0, NorvaEngine.Random.seed);
            Assert.AreEqual(26, NorvaEngine.Random.Range(0, 100));
            // The first output 1900725526 has moved into w; x now holds the former y.
            Assert.AreEqual(1, NorvaEngine.Random.seed);
            NorvaEngine.Random.seed = 0;
            Expect.Same(0.584139645f, NorvaEngine.Random.value, "first draw");
            NorvaEngine.Random.seed = 0;
            Assert.AreEqual(1900725526 % 1000003, NorvaEngine.Random.Range(0, 1000003));
            Assert.AreEqual(1900725046 % 1000003, NorvaEngine.Random.Range(0, 1000003));
        }

        [Test]
        public void SeedReadsBackUntilTheFirstDraw()
        {
            NorvaEngine.Random.seed = 12345;
            Assert.AreEqual(12345, NorvaEngine.Random.seed);
            NorvaEngine.Random.Range(0f, 1f);
            Assert.AreEqual(unchecked((int)(12345u * 1812433253u + 1u)), NorvaEngine.Random.seed);
        }

        [Test]
        public void EqualIntegerBoundsMakeNoDraw()
        {
            NorvaEngine.Random.seed = 7;
            Assert.AreEqual(5, NorvaEngine.Random.Range(5, 5));
            Assert.AreEqual(7, NorvaEngine.Random.seed);
            Expect.Near(5f, NorvaEngine.Random.Range(5f, 5f), 5e-7f, "float range");
            Assert.AreNotEqual(7, NorvaEngine.Random.seed);
        }

        [Test]
        public void IntegerRangesExcludeTheSecondBound()
        {
            NorvaEngine.Random.seed = 99;
            bool sawTen = false;
            for (int i = 0; i < 2000; i++)
            {
                int up = NorvaEngine.Random.Range(0, 10);
                Assert.That(up >= 0 && up < 10);
                int down = NorvaEngine.Random.RandomRange(10, 0);
                Assert.That(down > 0 && down <= 10);
                sawTen |= down == 10;
            }
            Assert.IsTrue(sawTen);
            // The difference is taken unsigned: the whole int range works.
            NorvaEngine.Random.seed = 0;
            Assert.AreEqual(unchecked((int)(2147483648u + 1900725526u % 4294967295u)), NorvaEngine.Random.Range(int.MinValue, int.MaxValue));
        }

        [Test]
        public void GeometricDrawsStayOnOrInsideTheUnitShapes()
        {
            NorvaEngine.Random.seed = 2024;
            for (int i = 0; i < 500; i++)
            {
                Expect.Near(1f, NorvaEngine.Random.onUnitSphere.magnitude, 2e-6f, "on sphere");
                Assert.That(NorvaEngine.Random.insideUnitSphere.magnitude <= 1.000002f);
                Assert.That(NorvaEngine.Random.insideUnitCircle.magnitude <= 1.000002f);
                Quaternion q = NorvaEngine.Random.rotation;
                Assert.That(q.w >= 0f);
                Expect.Near(1f, Mathf.Sqrt(Quaternion.Dot(q, q)), 2e-6f, "rotation length");
                Quaternion u = NorvaEngine.Random.rotationUniform;
                Assert.That(u.w >= 0f);
                float r = NorvaEngine.Random.value;
                Assert.That(r >= 0f && r <= 1f);
            }
        }

        [Test]
        public void DrawsUseTheStatedNumberOfSteps()
        {
            // Each member advances the generator by its number of draws.
            int[] steps = { 2, 3, 2, 4, 3, 1 };
            for (int member = 0; member < steps.Length; member++)
            {
                NorvaEngine.Random.seed = 31;
                switch (member)
                {
                    case 0: { Vector3 v = NorvaEngine.Random.onUnitSphere; break; }
                    case 1: { Vector3 v = NorvaEngine.Random.insideUnitSphere; break; }
                    case 2: { Vector2 v = NorvaEngine.Random.insideUnitCircle; break; }
                    case 3: { Quaternion q = NorvaEngine.Random.rotation; break; }
                    case 4: { Quaternion q = NorvaEngine.Random.rotationUniform; break; }
                    case 5: { float f = NorvaEngine.Random.value; break; }
                }
                int after = NorvaEngine.Random.seed;
                NorvaEngine.Random.seed = 31;
                for (int i = 0; i < steps[member]; i++)
                    NorvaEngine.Random.Range(0, 2);
                Assert.AreEqual(NorvaEngine.Random.seed, after, "member {0}", member);
            }
        }
    }
}
