// Mathf: single-precision results of the wrapped library functions, the
// comparison, rounding, angle and damping members, and the native calls.
using System;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class MathfTests : EngineAwareFixture
    {
        [Test]
        public void ConstantsHaveTheirSingleBits()
        {
            Assert.AreEqual(0x3C8EFA35, Bits.Of(Mathf.Deg2Rad));
            Assert.AreEqual(0x42652EE1, Bits.Of(Mathf.Rad2Deg));
            Assert.AreEqual(0x00800000, Bits.Of(Mathf.Epsilon));
            Assert.AreEqual(0x7F800000, Bits.Of(Mathf.Infinity));
        }

        [Test]
        public void SignClampAndAbs()
        {
            Assert.AreEqual(1f, Mathf.Sign(0f));
            Assert.AreEqual(1f, Mathf.Sign(-0f));
            Assert.AreEqual(-1f, Mathf.Sign(float.NaN));
            Assert.IsTrue(float.IsNaN(Mathf.Clamp01(float.NaN)));
            Assert.AreEqual(Bits.Of(-0f), Bits.Of(Mathf.Abs(-0f)));
            Assert.AreEqual(2f, Mathf.Abs(-2f));
            Assert.Throws<OverflowException>(() => Mathf.Abs(int.MinValue));
            // The lower bound is tested first.
            Assert.AreEqual(5f, Mathf.Clamp(3f, 5f, 1f));
            Assert.AreEqual(1f, Mathf.Clamp(7f, 5f, 1f));
            Assert.AreEqual(5, Mathf.Clamp(3, 5, 1));
        }

        [Test]
        public void MinAndMaxOfArrays()
        {
            Assert.AreEqual(0f, Mathf.Min(new float[0]));
            Assert.AreEqual(0, Mathf.Max(new int[0]));
            Assert.AreEqual(-2f, Mathf.Min(3f, float.NaN, -2f));
            Assert.AreEqual(3f, Mathf.Max(3f, float.NaN, -2f));
            Assert.AreEqual(9, Mathf.Max(1, 9, 4));
            Assert.AreEqual(1, Mathf.Min(1, 9, 4));
        }

        [TestCase(0f, 9E-38f, true)]
        [TestCase(1f, 1.000001f, true)]
        [TestCase(1f, 1.00001f, false)]
        [TestCase(100f, 100.00005f, true)]
        [TestCase(100f, 100.0002f, false)]
        public void Approximately(float a, float b, bool expected)
        {
            Assert.AreEqual(expected, Mathf.Approximately(a, b));
        }

        [Test]
        public void RoundingHalvesToEvenAndSaturates()
        {
            Assert.AreEqual(2f, Mathf.Round(2.5f));
            Assert.AreEqual(-2f, Mathf.Round(-2.5f));
            Assert.AreEqual(4, Mathf.RoundToInt(3.5f));
            Assert.AreEqual(int.MaxValue, Mathf.FloorToInt(1e20f));
            Assert.AreEqual(int.MinValue, Mathf.CeilToInt(-1e20f));
            Assert.AreEqual(0, Mathf.RoundToInt(float.NaN));
            Assert.AreEqual(-3, Mathf.FloorToInt(-2.5f));
            Assert.AreEqual(-2, Mathf.CeilToInt(-2.5f));
        }

        [Test]
        public void AnglesRepeatAndInterpolation()
        {
            Assert.AreEqual(180f, Mathf.DeltaAngle(0f, 180f));
            Assert.AreEqual(-179f, Mathf.DeltaAngle(0f, 181f));
            Assert.AreEqual(-20f, Mathf.DeltaAngle(10f, -10f));
            Assert.AreEqual(359f, Mathf.Repeat(-1f, 360f));
            Assert.AreEqual(1f, Mathf.PingPong(3f, 2f));
            Assert.IsTrue(float.IsNaN(Mathf.Repeat(1f, 0f)));
            Assert.AreEqual(0f, Mathf.InverseLerp(5f, 5f, 7f));
            Assert.AreEqual(0.75f, Mathf.InverseLerp(10f, 0f, 2.5f));
            Assert.AreEqual(1f, Mathf.InverseLerp(10f, 0f, -1f));
            Assert.AreEqual(-10f, Mathf.LerpAngle(10f, -10f, 1f));
            Assert.AreEqual(370f, Mathf.LerpAngle(350f, 10f, 1f));
            Assert.AreEqual(-10f, Mathf.MoveTowardsAngle(0f, 350f, 20f));
            Assert.AreEqual(-3f, Mathf.MoveTowards(0f, 10f, -3f));
            Assert.AreEqual(0.5f, Mathf.SmoothStep(0f, 1f, 0.5f));
            Assert.AreEqual(-0.25f, Mathf.Gamma(-0.5f, 1f, 2f));
            Assert.AreEqual(-3f, Mathf.Gamma(-3f, 1f, 2f));
            Assert.AreEqual(0f, Bits.Of(Mathf.Log(1f, 10f)));
        }

        [Test]
        public void SmoothDampStopsOnTheTarget()
        {
            float velocity = 0f;
            Assert.AreEqual(5f, Mathf.SmoothDamp(5f, 5f, ref velocity, 0.3f, Mathf.Infinity, 0.02f));
            Assert.AreEqual(0f, velocity);
            float v1 = 0f, v2 = 0f;
            Assert.AreEqual(Mathf.SmoothDamp(0f, 1f, ref v1, 0.0001f, Mathf.Infinity, 0.02f), Mathf.SmoothDamp(0f, 1f, ref v2, 0f, Mathf.Infinity, 0.02f));
            // A step that would pass the target stops on it with zero velocity.
            velocity = 100f;
            Assert.AreEqual(1f, Mathf.SmoothDamp(0f, 1f, ref velocity, 1f, Mathf.Infinity, 0.1f));
            Assert.AreEqual(0f, velocity);
            velocity = 0f;
            float result = Mathf.SmoothDampAngle(10f, 350f, ref velocity, 1f, Mathf.Infinity, 0.1f);
            Assert.That(result < 10f && result > -10f);
        }

        [Test]
        public void LineIntersections()
        {
            Vector2 result = new Vector2(42f, 42f);
            Assert.IsFalse(Mathf.LineIntersection(Vector2.zero, Vector2.one, Vector2.right, Vector2.right + Vector2.one, ref result));
            Assert.IsTrue(result.Equals(new Vector2(42f, 42f)));
            Assert.IsTrue(Mathf.LineIntersection(Vector2.zero, Vector2.one, new Vector2(0f, 4f), new Vector2(1f, 3f), ref result));
            Assert.IsTrue(result == new Vector2(2f, 2f));
            Assert.IsFalse(Mathf.LineSegmentIntersection(Vector2.zero, Vector2.one, new Vector2(0f, 4f), new Vector2(1f, 3f), ref result));
            Assert.IsTrue(Mathf.LineSegmentIntersection(Vector2.zero, Vector2.one, Vector2.one, new Vector2(2f, 0f), ref result));
            Assert.IsTrue(result.Equals(Vector2.one));
        }

        [Test]
        public void SinglePrecisionIsKept()
        {
            // Computed in double these would differ in the last bits.
            float third = 1f / 3f;
            Assert.AreEqual(0x3EAAAAAB, Bits.Of(third));
            Assert.AreEqual(0x3F800000, Bits.Of(third * 3f));
            float a = 16777216f, one = 1f;
            Assert.AreEqual(a, a + one);
            Assert.AreEqual(Bits.Of((float)Math.Sin(1.0f)), Bits.Of(Mathf.Sin(1f)));
            Assert.AreEqual(Bits.Of((float)Math.Pow(2.0, 0.5)), Bits.Of(Mathf.Pow(2f, 0.5f)));
        }

        [EngineOnly]
        [TestCase(0, 0)]
        [TestCase(1, 1)]
        [TestCase(17, 32)]
        [TestCase(1073741825, int.MinValue)]
        [TestCase(-5, 0)]
        [TestCase(int.MinValue, int.MinValue)]
        public void NextPowerOfTwo(int value, int expected)
        {
            Assert.AreEqual(expected, Mathf.NextPowerOfTwo(value));
        }

        [EngineOnly]
        [TestCase(3, 4)]
        [TestCase(5, 4)]
        [TestCase(6, 8)]
        [TestCase(0, 0)]
        public void ClosestPowerOfTwo(int value, int expected)
        {
            Assert.AreEqual(expected, Mathf.ClosestPowerOfTwo(value));
        }

        [EngineOnly]
        [Test]
        public void IsPowerOfTwoCountsZero()
        {
            Assert.IsTrue(Mathf.IsPowerOfTwo(0));
            Assert.IsTrue(Mathf.IsPowerOfTwo(1024));
            Assert.IsFalse(Mathf.IsPowerOfTwo(6));
        }

        [EngineOnly]
        [Test]
        public void PerlinNoise()
        {
            Expect.Same(0.69f / 1.483f, Mathf.PerlinNoise(3f, 7f), "integer point");
            Expect.Near(0.46527f, Mathf.PerlinNoise(0f, 0f), 5e-6f, "origin");
            Expect.Same(Mathf.PerlinNoise(1.5f, 2.25f), Mathf.PerlinNoise(-1.5f, 2.25f), "mirrored");
            Assert.AreNotEqual(Mathf.PerlinNoise(1.5f, 2.25f), Mathf.PerlinNoise(1.25f, 2.25f));
            // Cells beyond the int range saturate instead of overflowing.
            float value = Mathf.PerlinNoise(1e20f, 0.5f);
            Assert.That(value > -1f && value < 2f);
        }
    }
}
