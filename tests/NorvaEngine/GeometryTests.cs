// Bounds, Ray, Ray2D and Plane: the managed members and the native box tests.
using NUnit.Framework;
using NorvaEngine;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class GeometryTests : EngineAwareFixture
    {
        [Test]
        public void BoundsCornersAndEncapsulation()
        {
            Bounds b = new Bounds(Vector3.zero, new Vector3(2f, 4f, 6f));
            Assert.IsTrue(b.min.Equals(new Vector3(-1f, -2f, -3f)));
            Assert.IsTrue(b.max.Equals(new Vector3(1f, 2f, 3f)));
            Bounds copy = b;
            copy.Encapsulate(new Vector3(0.5f, 0.5f, 0.5f));
            Assert.IsTrue(copy == b);
            copy.Encapsulate(new Vector3(3f, 0f, 0f));
            Assert.IsTrue(copy.max.Equals(new Vector3(3f, 2f, 3f)));
            Assert.IsTrue(copy.min.Equals(b.min));
            Bounds negative = new Bounds();
            negative.extents = new Vector3(-1f, -1f, -1f);
            Bounds grown = b;
            grown.Encapsulate(negative);
            Assert.IsTrue(grown == b);
            b.Expand(2f);
            Assert.IsTrue(b.size.Equals(new Vector3(4f, 6f, 8f)));
            b.Expand(new Vector3(0f, 2f, 0f));
            Assert.IsTrue(b.size.Equals(new Vector3(4f, 8f, 8f)));
            Assert.IsTrue(new Bounds(Vector3.zero, Vector3.one).Intersects(new Bounds(Vector3.right, Vector3.one)));
            Assert.IsFalse(new Bounds(Vector3.zero, Vector3.one).Intersects(new Bounds(Vector3.right * 1.01f, Vector3.one)));
            Assert.AreEqual(Vector3.zero.GetHashCode() ^ (new Vector3(0.5f, 0.5f, 0.5f).GetHashCode() << 2),
                new Bounds(Vector3.zero, Vector3.one).GetHashCode());
        }

        [EngineOnly]
        [Test]
        public void NativeBoxQueries()
        {
            Bounds b = new Bounds(Vector3.zero, new Vector3(2f, 4f, 6f));
            Assert.IsTrue(b.Contains(new Vector3(1f, 2f, 3f)));
            Assert.IsFalse(b.Contains(new Vector3(1.0001f, 0f, 0f)));
            Assert.AreEqual(0f, b.SqrDistance(new Vector3(0.5f, 0.5f, 0.5f)));
            Assert.AreEqual(25f, b.SqrDistance(new Vector3(4f, 6f, 0f)));

            float distance = 123f;
            Assert.IsTrue(b.IntersectRay(new Ray(Vector3.zero, Vector3.right), out distance));
            Assert.AreEqual(-1f, distance);
            Assert.IsTrue(b.IntersectRay(new Ray(new Vector3(-5f, 0f, 0f), Vector3.right), out distance));
            Assert.AreEqual(4f, distance);
            distance = 123f;
            Assert.IsFalse(b.IntersectRay(new Ray(new Vector3(-5f, 0f, 0f), Vector3.left), out distance));
            Assert.AreEqual(123f, distance);
            Assert.IsFalse(b.IntersectRay(new Ray(new Vector3(-5f, 10f, 0f), Vector3.right)));
        }

        [EngineOnly]
        [Test]
        public void PlanesAgainstBoxes()
        {
            // Six planes keeping -2 <= x, y, z <= 2.
            Plane[] planes = new Plane[6];
            for (int i = 0; i < 3; ++i)
            {
                Vector3 axis = Vector3.zero;
                axis[i] = 1f;
                planes[2 * i] = new Plane(axis, 2f);
                planes[2 * i + 1] = new Plane(-axis, 2f);
            }
            Assert.IsTrue(GeometryUtility.TestPlanesAABB(planes, new Bounds(Vector3.zero, Vector3.one)));
            // Straddling and touching count as inside, beyond does not.
            Assert.IsTrue(GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(2f, 0f, 0f), Vector3.one)));
            Assert.IsTrue(GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0f, 0f, -3f), new Vector3(2f, 2f, 2f))));
            Assert.IsFalse(GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0f, 0f, -3.01f), new Vector3(2f, 2f, 2f))));
            // Every plane of a longer array is tested, none of an empty or null one.
            Plane[] seven = new Plane[7];
            System.Array.Copy(planes, seven, 6);
            seven[6] = new Plane(Vector3.up, -10f);
            Assert.IsFalse(GeometryUtility.TestPlanesAABB(seven, new Bounds(Vector3.zero, Vector3.one)));
            Assert.IsTrue(GeometryUtility.TestPlanesAABB(new Plane[0], new Bounds(Vector3.zero, Vector3.one)));
            Assert.IsTrue(GeometryUtility.TestPlanesAABB(null, new Bounds()));
        }

        [Test]
        public void RaysKeepTheirDirectionNormalised()
        {
            Ray ray = new Ray(Vector3.one, new Vector3(0f, 0f, 5f));
            Assert.IsTrue(ray.direction.Equals(Vector3.forward));
            ray.direction = Vector3.zero;
            Assert.IsTrue(ray.direction.Equals(Vector3.zero));
            ray.direction = new Vector3(0f, 3f, 0f);
            Assert.IsTrue(ray.GetPoint(2f).Equals(new Vector3(1f, 3f, 1f)));
            Ray2D ray2 = new Ray2D(Vector2.zero, new Vector2(3f, 4f));
            Assert.IsTrue(ray2.GetPoint(5f) == new Vector2(3f, 4f));
        }

        [Test]
        public void Planes()
        {
            Plane plane = new Plane(new Vector3(0f, 2f, 0f), new Vector3(0f, 5f, 0f));
            Assert.IsTrue(plane.normal.Equals(Vector3.up));
            Assert.AreEqual(-5f, plane.distance);
            Assert.AreEqual(0f, plane.GetDistanceToPoint(new Vector3(0f, 5f, 0f)));
            Assert.IsFalse(plane.GetSide(new Vector3(3f, 5f, 0f)));
            Assert.IsTrue(plane.GetSide(new Vector3(3f, 6f, 0f)));
            Assert.IsTrue(plane.SameSide(new Vector3(0f, 5f, 0f), new Vector3(1f, 5f, 1f)));
            Assert.IsFalse(plane.SameSide(new Vector3(0f, 6f, 0f), new Vector3(1f, 4f, 1f)));
            Assert.IsFalse(plane.SameSide(new Vector3(0f, float.NaN, 0f), new Vector3(1f, 4f, 1f)));

            float enter;
            Assert.IsFalse(plane.Raycast(new Ray(Vector3.zero, Vector3.right), out enter));
            Assert.AreEqual(0f, enter);
            Assert.IsTrue(plane.Raycast(new Ray(Vector3.zero, Vector3.up), out enter));
            Assert.AreEqual(5f, enter);
            Assert.IsFalse(plane.Raycast(new Ray(Vector3.zero, Vector3.down), out enter));
            Assert.AreEqual(-5f, enter);
            Assert.IsFalse(plane.Raycast(new Ray(new Vector3(0f, 5f, 0f), Vector3.up), out enter));
            Assert.AreEqual(0f, enter);

            Plane three = new Plane(Vector3.zero, Vector3.forward, Vector3.right);
            Assert.IsTrue(three.normal.Equals(Vector3.up));
            three.normal = new Vector3(0f, 2f, 0f);
            Assert.IsTrue(three.normal.Equals(new Vector3(0f, 2f, 0f)));
        }
    }
}
