// Quaternion: the managed products and comparisons, and the constructions,
// interpolations and Euler conversions that run through internal calls.
using System;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class QuaternionTests : EngineAwareFixture
    {
        [Test]
        public void ProductsRotateByTheRightOperandFirst()
        {
            Vector3 p = new Vector3(1f, 2f, 3f);
            Assert.IsTrue((Quaternion.identity * p).Equals(p));
            // 90 degrees about y, then 90 degrees about x.
            float s = Mathf.Sqrt(0.5f);
            Quaternion y90 = new Quaternion(0f, s, 0f, s), x90 = new Quaternion(s, 0f, 0f, s);
            Assert.IsTrue(x90 * (y90 * new Vector3(0f, 0f, 1f)) == (x90 * y90) * new Vector3(0f, 0f, 1f));
            Assert.IsTrue(new Vector3(1f, 0f, 0f) == y90 * new Vector3(0f, 0f, 1f));
            // A non-unit quaternion scales and shears the point.
            Assert.IsTrue(new Vector3(0f, -7f, 0f).Equals(new Quaternion(2f, 0f, 0f, 0f) * new Vector3(0f, 1f, 0f)));
        }

        [Test]
        public void ComparisonUsesTheDotProduct()
        {
            Quaternion q = new Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
            Quaternion negated = new Quaternion(-0.5f, -0.5f, -0.5f, -0.5f);
            Assert.IsFalse(q == negated);
            Assert.IsTrue(q != negated);
            Expect.Same(0f, Quaternion.Angle(q, negated), "angle to the negation");
            Expect.Near(180f, Quaternion.Angle(Quaternion.identity, new Quaternion(0f, 1f, 0f, 0f)), 1e-4f, "half turn");
            Expect.Same(0f, Quaternion.Angle(Quaternion.identity, Quaternion.identity), "identity");
            Quaternion nan = new Quaternion(float.NaN, 0f, 0f, 1f);
            Assert.IsFalse(nan == Copy.Of(nan));
            Assert.IsFalse(nan != Copy.Of(nan));
            Assert.IsTrue(nan.Equals(nan));
            // Mathf.Min(NaN, 1) is 1, so the angle of NaN rotations comes out 0.
            Assert.AreEqual(0f, Quaternion.Angle(nan, nan));
        }

        [Test]
        public void HashAndIndexer()
        {
            Assert.AreEqual(Bits.Of(1f) >> 1, Quaternion.identity.GetHashCode());
            Quaternion q = Quaternion.identity;
            Assert.Throws<IndexOutOfRangeException>(() => { float f = q[4]; });
            q[0] = 2f;
            Assert.AreEqual(2f, q.x);
        }

        [EngineOnly]
        [Test]
        public void EulerAnglesRoundTripIntoZeroTo360()
        {
            Assert.AreEqual(270f, Quaternion.Euler(-90f, 0f, 0f).eulerAngles.x);
            Expect.Near(new Vector3(10f, 20f, 30f), Quaternion.Euler(10f, 20f, 30f).eulerAngles, 1e-3f);
            Assert.IsTrue(Quaternion.Euler(0f, 0f, 0f) == Quaternion.identity);
            Assert.IsTrue(new Vector3(1f, 0f, 0f) == Quaternion.Euler(0f, 90f, 0f) * new Vector3(0f, 0f, 1f));
            Assert.IsTrue(new Vector3(0f, -1f, 0f) == Quaternion.Euler(90f, 0f, 0f) * new Vector3(0f, 0f, 1f));
            // Radians just below zero stay negative.
            Assert.That(Quaternion.EulerRadians(0f, -0.00005f, 0f).ToEulerRadians().y < 0f);
            Expect.Near(6.2831855f - 0.17453292f, Quaternion.Euler(0f, -10f, 0f).ToEulerRadians().y, 1e-5f, "wrapped y");
            Assert.AreEqual(Vector3.zero, Quaternion.identity.eulerAngles);
            // The order: z first, then x, then y.
            Quaternion composed = Quaternion.AxisAngle(Vector3.up, 0.3f) * Quaternion.AxisAngle(Vector3.right, 0.2f) * Quaternion.AxisAngle(Vector3.forward, 0.1f);
            Expect.Near(composed, Quaternion.EulerRadians(0.2f, 0.3f, 0.1f), 1e-6f);
        }

        [EngineOnly]
        [Test]
        public void AxisAngleConstructions()
        {
            Assert.IsTrue(Quaternion.AngleAxis(30f, Vector3.zero).Equals(Quaternion.identity));
            Assert.IsTrue(Quaternion.AngleAxis(90f, new Vector3(0f, 2f, 0f)) == Quaternion.AngleAxis(90f, new Vector3(0f, 1f, 0f)));
            float angle;
            Vector3 axis;
            Quaternion.identity.ToAngleAxis(out angle, out axis);
            Assert.AreEqual(0f, angle);
            Assert.IsTrue(axis.Equals(new Vector3(1f, 0f, 0f)));
            Quaternion.AngleAxis(60f, new Vector3(0f, 0f, 3f)).ToAngleAxis(out angle, out axis);
            Expect.Near(60f, angle, 1e-3f, "angle");
            Expect.Near(Vector3.forward, axis, 1e-5f);
            Assert.IsTrue(Quaternion.FromToRotation(Vector3.zero, Vector3.up).Equals(Quaternion.identity));
            Assert.IsTrue(Vector3.up == Quaternion.FromToRotation(Vector3.right, Vector3.up) * Vector3.right);
            Assert.IsTrue(new Quaternion(-1f, -1f, -1f, 1f).Equals(Quaternion.Inverse(new Quaternion(1f, 1f, 1f, 1f))));
        }

        [EngineOnly]
        [Test]
        public void LookRotation()
        {
            Quaternion look = Quaternion.LookRotation(new Vector3(1f, 0f, 0f));
            Assert.IsTrue(Vector3.right == look * Vector3.forward);
            Assert.IsTrue(Vector3.up == look * Vector3.up);
            // Forward parallel to up: the rotation from z onto forward.
            Quaternion parallel = Quaternion.LookRotation(Vector3.up);
            Assert.IsTrue(parallel == Quaternion.FromToRotation(Vector3.forward, Vector3.up));
            // A zero view gives the identity (the engine logs it).
            Assert.IsTrue(Quaternion.LookRotation(Vector3.zero).Equals(Quaternion.identity));
        }

        [EngineOnly]
        [Test]
        public void InterpolationTakesTheShortArc()
        {
            Quaternion a = Quaternion.identity, b = Quaternion.Euler(0f, 90f, 0f);
            Assert.IsTrue(Quaternion.Euler(0f, 45f, 0f) == Quaternion.Slerp(a, b, 0.5f));
            Assert.IsTrue(Quaternion.Slerp(a, b, 2f).Equals(Quaternion.Slerp(a, b, 1f)));
            Assert.IsTrue(Quaternion.Euler(0f, 135f, 0f) == Quaternion.UnclampedSlerp(a, b, 1.5f));
            Quaternion negatedB = new Quaternion(-b.x, -b.y, -b.z, -b.w);
            Assert.IsTrue(Quaternion.Euler(0f, 45f, 0f) == Quaternion.Slerp(a, negatedB, 0.5f));
            Assert.IsTrue(Quaternion.Euler(0f, 45f, 0f) == Quaternion.Lerp(a, negatedB, 0.5f));
            Assert.IsTrue(Quaternion.Lerp(a, b, -1f).Equals(a));
            Assert.IsTrue(Quaternion.Euler(0f, 30f, 0f) == Quaternion.RotateTowards(a, b, 30f));
            Assert.IsTrue(Quaternion.RotateTowards(a, b, 200f) == b);
            Assert.IsTrue(Quaternion.RotateTowards(b, b, 5f) == b);
        }

        [EngineOnly]
        [Test]
        public void SlerpBranchesAtCosine095()
        {
            // cos = 0.96: normalised linear blend; cos = 0.94: the sine formula.
            foreach (float cos in new float[] { 0.96f, 0.94f })
            {
                float half = (float)Math.Acos(cos);
                Quaternion b = new Quaternion(0f, (float)Math.Sin(half), 0f, cos);
                const double t = 0.25;
                Quaternion mid = Quaternion.Slerp(Quaternion.identity, b, (float)t);
                double expected = Math.Sin(t * half);
                double nlerp = t * Math.Sin(half) / Math.Sqrt(Math.Pow(t * Math.Sin(half), 2) + Math.Pow(1.0 - t + t * cos, 2));
                Assert.AreEqual(cos > 0.95f ? nlerp : expected, mid.y, 2e-7, "cos {0}", cos);
            }
        }
    }
}
