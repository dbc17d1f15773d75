// Rect: edges and setters, point and overlap tests with and without inverse
// sizes, normalised coordinates, exact comparison and hashing.
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RectTests : EngineAwareFixture
    {
        static Rect R(float x, float y, float w, float h) { return new Rect(x, y, w, h); }

        [TestCase(10f, 10f, false)]
        [TestCase(0f, 0f, true)]
        [TestCase(9.999f, 0f, true)]
        [TestCase(float.NaN, 0f, false)]
        public void ContainsIncludesOnlyTheMinimumEdges(float px, float py, bool inside)
        {
            Assert.AreEqual(inside, R(0f, 0f, 10f, 10f).Contains(new Vector2(px, py)));
            Assert.AreEqual(inside, R(0f, 0f, 10f, 10f).Contains(new Vector3(px, py, 99f)));
        }

        [Test]
        public void ContainsWithInverseSizes()
        {
            Rect inverse = R(10f, 10f, -10f, -10f);
            Assert.IsFalse(inverse.Contains(new Vector2(5f, 5f)));
            Assert.IsTrue(inverse.Contains(new Vector3(5f, 5f, 0f), true));
            Assert.IsTrue(inverse.Contains(new Vector3(10f, 10f, 0f), true));
            Assert.IsFalse(inverse.Contains(new Vector3(0f, 0f, 0f), true));
            Assert.IsFalse(inverse.Contains(new Vector3(5f, 5f, 0f), false));
        }

        [Test]
        public void OverlapsIsStrict()
        {
            Assert.IsFalse(R(0f, 0f, 10f, 10f).Overlaps(R(10f, 0f, 5f, 5f)));
            Assert.IsTrue(R(0f, 0f, 10f, 10f).Overlaps(R(9.5f, 0f, 5f, 5f)));
            Assert.IsFalse(R(0f, 0f, 10f, 10f).Overlaps(R(15f, 15f, -10f, -10f)));
            Assert.IsTrue(R(0f, 0f, 10f, 10f).Overlaps(R(15f, 15f, -10f, -10f), true));
            Assert.IsFalse(R(0f, 0f, 10f, 10f).Overlaps(R(15f, 15f, -10f, -10f), false));
        }

        [Test]
        public void SettersMoveOnlyTheNamedEdges()
        {
            Rect r = R(0f, 0f, 10f, 10f);
            r.xMin = 2f;
            Assert.IsTrue(r == R(2f, 0f, 8f, 10f));
            r = R(0f, 0f, 10f, 10f);
            r.xMax = 4f;
            Assert.IsTrue(r == R(0f, 0f, 4f, 10f));
            r = R(0f, 0f, 10f, 10f);
            r.center = Vector2.zero;
            Assert.IsTrue(r == R(-5f, -5f, 10f, 10f));
            r = R(0f, 0f, 10f, 10f);
            r.min = new Vector2(2f, 3f);
            Assert.IsTrue(r == R(2f, 3f, 8f, 7f));
            r.max = new Vector2(4f, 4f);
            Assert.IsTrue(r == R(2f, 3f, 2f, 1f));
            r.position = new Vector2(1f, 1f);
            Assert.IsTrue(r == R(1f, 1f, 2f, 1f));
            Assert.AreEqual(3f, r.right);
            Assert.AreEqual(2f, r.bottom);
            Assert.IsTrue(new Rect(r) == r);
        }

        [Test]
        public void MinMaxRectAndNormalisedPoints()
        {
            Assert.IsTrue(Rect.MinMaxRect(1f, 2f, 4f, 8f) == R(1f, 2f, 3f, 6f));
            Assert.IsTrue(Rect.MinMaxRect(4f, 8f, 1f, 2f) == R(4f, 8f, -3f, -6f));
            Assert.IsTrue(new Vector2(5f, 20f).Equals(Rect.NormalizedToPoint(R(0f, 0f, 10f, 20f), new Vector2(0.5f, 2f))));
            Assert.IsTrue(new Vector2(0f, 0.5f).Equals(Rect.PointToNormalized(R(0f, 0f, 10f, 20f), new Vector2(-5f, 10f))));
        }

        [Test]
        public void ComparisonAndHash()
        {
            Assert.IsFalse(R(0f, 0f, 1f, 1f) == R(0f, 0f, 1f, 1.000001f));
            Rect nan = R(float.NaN, 0f, 1f, 1f);
            Assert.IsFalse(nan == Copy.Of(nan));
            Assert.IsTrue(nan != Copy.Of(nan));
            Assert.IsTrue(nan.Equals(nan));
            Assert.AreEqual(0, R(0f, 0f, 0f, 0f).GetHashCode());
            Assert.AreNotEqual(R(0f, 0f, 1f, 0f).GetHashCode(), R(0f, 1f, 0f, 0f).GetHashCode());
            Assert.AreEqual(Bits.Of(1f) << 2, R(0f, 0f, 1f, 0f).GetHashCode());
        }
    }
}
