// Vector2, Vector3 and Vector4: equality and hashing to the bit, normalisation
// thresholds, projections, angles, interpolation and damping.
using System;
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class VectorTests : EngineAwareFixture
    {
        [Test]
        public void ApproximateEqualityAndExactEqualsDiffer()
        {
            Vector3 a = new Vector3(1f, 2f, 3f), b = new Vector3(1f, 2f, 3.000001f);
            Assert.IsTrue(a == b);
            Assert.IsFalse(a.Equals(b));
            // The squared distance rounds to exactly the tolerance, which is not below it.
            Assert.IsFalse(new Vector3(0f, 0f, 0f) == new Vector3(0f, 0f, 1e-5f));
            Assert.IsTrue(new Vector3(0f, 0f, 0f) != new Vector3(0f, 0f, 1e-5f));
            Expect.Same(9.99999944E-11f, Vector3.SqrMagnitude(new Vector3(0f, 0f, 1e-5f)), "tolerance");
            Assert.IsFalse(new Vector2(0f, 0f) == new Vector2(0.00001f, 0f));
            Assert.IsTrue(new Vector2(1f, 1f) == new Vector2(1f, 1.000001f));
        }

        [Test]
        public void NaNComponentsAreNeitherEqualNorUnequalButEqualsHolds()
        {
            Vector3 n = new Vector3(float.NaN, 0f, 0f);
            Assert.IsFalse(n == Copy.Of(n));
            Assert.IsFalse(n != Copy.Of(n));
            Assert.IsTrue(n.Equals(n));
            Vector4 n4 = new Vector4(0f, float.NaN, 0f, 0f);
            Assert.IsFalse(n4 == Copy.Of(n4));
            Assert.IsTrue(n4.Equals(n4));
            Assert.IsTrue(new Vector3(0f, 0f, 0f).Equals(new Vector3(-0f, 0f, 0f)));
            Assert.IsFalse(new Vector3(0f, 0f, 0f).Equals(new Vector2(0f, 0f)));
        }

        [Test]
        public void HashCodesCombineTheBitPatterns()
        {
            Assert.AreEqual(0, new Vector3(0f, 0f, 0f).GetHashCode());
            Assert.AreEqual(1065353216, new Vector3(1f, 0f, 0f).GetHashCode());
            Assert.AreEqual(1065353216, new Vector2(1f, 0f).GetHashCode());
            Assert.AreEqual(-33554432, new Vector2(0f, 1f).GetHashCode());
            // Arithmetic shift right keeps the sign of a negative pattern.
            Assert.AreEqual(Bits.Of(-1f) >> 2, new Vector3(0f, 0f, -1f).GetHashCode());
            Assert.AreEqual(Bits.Of(-2f) >> 1, new Vector4(0f, 0f, 0f, -2f).GetHashCode());
            // Equal values hash alike: negative zero hashes as zero.
            Assert.AreEqual(new Vector3(0f, 0f, 0f).GetHashCode(), new Vector3(-0f, -0f, -0f).GetHashCode());
        }

        [Test]
        public void IndexersRejectOutOfRangeIndicesAndLeaveTheValue()
        {
            Vector3 v = new Vector3(1f, 2f, 3f);
            Assert.Throws<IndexOutOfRangeException>(() => { float f = v[3]; });
            Assert.Throws<IndexOutOfRangeException>(() => { float f = v[-1]; });
            Assert.Throws<IndexOutOfRangeException>(() => { v[3] = 9f; });
            Assert.AreEqual(new Vector3(1f, 2f, 3f), v);
            Vector2 w = new Vector2(3f, 4f);
            Assert.AreEqual(4f, w[1]);
            Assert.Throws<IndexOutOfRangeException>(() => { float f = w[2]; });
            Vector4 q = new Vector4();
            Assert.Throws<IndexOutOfRangeException>(() => { float f = q[4]; });
        }

        [Test]
        public void NormalizationNeedsALengthAboveTheThreshold()
        {
            Assert.AreEqual(Vector3.zero, new Vector3(0f, 0f, 0f).normalized);
            Assert.AreEqual(Vector3.zero, new Vector3(1e-6f, 0f, 0f).normalized);
            Assert.AreEqual(Vector3.zero, new Vector3(float.NaN, 0f, 0f).normalized);
            Assert.IsTrue(new Vector3(0f, 0.6f, 0.8f) == new Vector3(0f, 3f, 4f).normalized);
            Vector2 v = new Vector2(0.000001f, 0f);
            v.Normalize();
            Assert.IsTrue(v.Equals(Vector2.zero));
            Assert.IsTrue(new Vector2(0.6f, 0.8f) == new Vector2(3f, 4f).normalized);
            Assert.IsTrue(Vector4.zero.Equals(Vector4.Normalize(new Vector4(0.000001f, 0f, 0f, 0f))));
        }

        [TestCase(1f, 0f, 0f, 0f, 0f, 0f, 90f)]
        [TestCase(1f, 0f, 0f, -1f, 0f, 0f, 180f)]
        [TestCase(1f, 0f, 0f, 2f, 0f, 0f, 0f)]
        [TestCase(1f, 0f, 0f, 0f, 1f, 0f, 90f)]
        public void Angle(float ax, float ay, float az, float bx, float by, float bz, float degrees)
        {
            Expect.Near(degrees, Vector3.Angle(new Vector3(ax, ay, az), new Vector3(bx, by, bz)), 1e-4f, "Vector3.Angle");
            Expect.Near(degrees, Vector2.Angle(new Vector2(ax, ay), new Vector2(bx, by)), 1e-4f, "Vector2.Angle");
        }

        [Test]
        public void ProjectionsReflectionAndClamping()
        {
            Assert.AreEqual(Vector3.zero, Vector3.Project(new Vector3(1f, 2f, 3f), Vector3.zero));
            Assert.AreEqual(new Vector3(0f, 2f, 0f), Vector3.Project(new Vector3(1f, 2f, 3f), new Vector3(0f, 2f, 0f)));
            Assert.AreEqual(new Vector3(1f, 0f, 0f), Vector3.Exclude(new Vector3(0f, 1f, 0f), new Vector3(1f, 1f, 0f)));
            Assert.AreEqual(new Vector3(1f, 0f, 3f), Vector3.ProjectOnPlane(new Vector3(1f, 2f, 3f), new Vector3(0f, 5f, 0f)));
            Assert.AreEqual(new Vector3(1f, 1f, 0f), Vector3.Reflect(new Vector3(1f, -1f, 0f), new Vector3(0f, 1f, 0f)));
            Assert.IsTrue(new Vector3(1.2f, 1.6f, 0f) == Vector3.ClampMagnitude(new Vector3(3f, 4f, 0f), 2f));
            Assert.IsTrue(new Vector3(1f, 1f, 0f).Equals(Vector3.ClampMagnitude(new Vector3(1f, 1f, 0f), 2f)));
            Assert.IsTrue(new Vector2(3f, 4f).Equals(Vector2.ClampMagnitude(new Vector2(3f, 4f), 10f)));
            Assert.IsTrue(new Vector2(0.6f, 0.8f) == Vector2.ClampMagnitude(new Vector2(3f, 4f), 1f));
            Assert.AreEqual(new Vector3(-3f, 6f, -3f), Vector3.Cross(new Vector3(1f, 2f, 3f), new Vector3(4f, 5f, 6f)));
            Assert.AreEqual(32f, Vector3.Dot(new Vector3(1f, 2f, 3f), new Vector3(4f, 5f, 6f)));
            Assert.IsTrue(float.IsNaN(Vector4.Project(Vector4.one, Vector4.zero).x));
        }

        [Test]
        public void LerpClampsAndMoveTowardsStops()
        {
            Vector3 a = new Vector3(1f, 2f, 3f), b = new Vector3(5f, -2f, 0f);
            Assert.IsTrue(Vector3.Lerp(a, b, 2f).Equals(Vector3.Lerp(a, b, 1f)));
            Assert.IsTrue(Vector3.Lerp(a, b, -1f).Equals(a));
            Assert.IsTrue(Vector3.MoveTowards(a, a, 0f).Equals(a));
            Assert.AreEqual(new Vector3(3f, 0f, 0f), Vector3.MoveTowards(Vector3.zero, new Vector3(10f, 0f, 0f), 3f));
            Assert.AreEqual(new Vector3(-3f, 0f, 0f), Vector3.MoveTowards(Vector3.zero, new Vector3(10f, 0f, 0f), -3f));
            Assert.IsTrue(Vector4.MoveTowards(Vector4.one, Vector4.one, 0f).Equals(Vector4.one));
            Assert.AreEqual(new Vector2(0.5f, 1f), Vector2.Lerp(Vector2.zero, new Vector2(1f, 2f), 0.5f));
        }

        [Test]
        public void SmoothDampStopsOnTheTarget()
        {
            Vector3 velocity = Vector3.zero;
            Vector3 target = new Vector3(1f, 2f, 3f);
            Assert.IsTrue(Vector3.SmoothDamp(target, target, ref velocity, 0.3f, Mathf.Infinity, 0.02f).Equals(target));
            Assert.IsTrue(velocity.Equals(Vector3.zero));

            // A step that would pass the target stops on it with zero velocity.
            velocity = new Vector3(100f, 0f, 0f);
            Vector3 result = Vector3.SmoothDamp(Vector3.zero, Vector3.right, ref velocity, 1f, Mathf.Infinity, 0.1f);
            Assert.IsTrue(result.Equals(Vector3.right));
            Assert.IsTrue(velocity.Equals(Vector3.zero));

            // A zero smoothing time behaves as 0.0001.

            Vector3 v1 = Vector3.zero, v2 = Vector3.zero;
            Assert.IsTrue(Vector3.SmoothDamp(Vector3.zero, target, ref v1, 0f, Mathf.Infinity, 0.02f)
                .Equals(Vector3.SmoothDamp(Vector3.zero, target, ref v2, 0.0001f, Mathf.Infinity, 0.02f)));

            // An ordinary step moves part of the way and keeps a velocity.
            velocity = Vector3.zero;
            result = Vector3.SmoothDamp(Vector3.zero, new Vector3(10f, 0f, 0f), ref velocity, 1f, Mathf.Infinity, 0.1f);
            Assert.That(result.x > 0f && result.x < 10f);
            Assert.That(velocity.x > 0f);

            // The change is clamped by length, not per component.
            velocity = Vector3.zero;
            result = Vector3.SmoothDamp(Vector3.zero, new Vector3(30f, 40f, 0f), ref velocity, 1f, 5f, 0f);
            Assert.IsTrue(result == Vector3.zero);

            Vector2 v = Vector2.zero;
            Assert.IsTrue(Vector2.SmoothDamp(Vector2.one, Vector2.one, ref v, 0.3f, Mathf.Infinity, 0.02f).Equals(Vector2.one));
            Assert.IsTrue(v.Equals(Vector2.zero));
        }

        [Test]
        public void ConversionsAndConstants()
        {
            Vector2 v2 = new Vector3(1f, 2f, 3f);
            Assert.IsTrue(v2.Equals(new Vector2(1f, 2f)));
            Vector3 v3 = new Vector2(1f, 2f);
            Assert.IsTrue(v3.Equals(new Vector3(1f, 2f, 0f)));
            Vector4 v4 = new Vector3(1f, 2f, 3f);
            Assert.IsTrue(v4.Equals(new Vector4(1f, 2f, 3f, 0f)));
            Vector4 from2 = new Vector2(1f, 2f);
            Assert.IsTrue(from2.Equals(new Vector4(1f, 2f, 0f, 0f)));
            Assert.IsTrue(Vector3.forwardAlias.Equals(Vector3.forward));
            Assert.IsTrue(new Vector3(-1f, 0f, 0f).Equals(Vector3.left));
            Assert.IsTrue(new Vector3(0f, 0f, -1f).Equals(Vector3.back));
            Assert.IsTrue(new Vector3(1f, 2f).Equals(new Vector3(1f, 2f, 0f)));
        }

        [Test]
        public void InPlaceMutators()
        {
            Vector3 v = new Vector3(1f, 2f, 3f);
            v.Scale(new Vector3(2f, 3f, 4f));
            Assert.IsTrue(v.Equals(new Vector3(2f, 6f, 12f)));
            v.Set(0f, 3f, 4f);
            v.Normalize();
            Assert.IsTrue(v == new Vector3(0f, 0.6f, 0.8f));
            v[2] = 7f;
            Assert.AreEqual(7f, v.z);
        }
    }
}
