// Frustum planes of a projection from scripts, and the array they are written into.
using System;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class GeometryUtilityScenarios
    {
        // 90 degrees, square, near 1, far 100, looking down -z.
        static Matrix4x4 Projection()
        {
            Matrix4x4 m = Matrix4x4.zero;
            m.m00 = 1;
            m.m11 = 1;
            m.m22 = -101f / 99f;
            m.m23 = -200f / 99f;
            m.m32 = -1;
            return m;
        }

        public static void FrustumPlanesOfAProjection()
        {
            Plane[] planes = GeometryUtility.CalculateFrustumPlanes(Projection());
            Assert.AreEqual(6, planes.Length);
            // Left: x + (-z) >= 0, normalised.
            float s = Mathf.Sqrt(0.5f);
            Assert.AreEqual(s, planes[0].normal.x, 1e-6f);
            Assert.AreEqual(-s, planes[0].normal.z, 1e-6f);
            Assert.AreEqual(0f, planes[0].distance, 1e-6f);
            // Near at z = -1, far at z = -100, both facing into the frustum.
            Assert.AreEqual(-1f, planes[4].normal.z, 1e-5f);
            Assert.AreEqual(-1f, planes[4].distance, 1e-4f);
            Assert.AreEqual(1f, planes[5].normal.z, 1e-5f);
            Assert.AreEqual(100f, planes[5].distance, 1e-3f);

            Assert.IsTrue(GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0, 0, -10), Vector3.one)));
            Assert.IsFalse(GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0, 0, 5), Vector3.one)));
            Assert.IsFalse(GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0, 0, -200), Vector3.one)));
        }

        // A camera's planes: its projection times its world-to-camera matrix; a box behind it is outside.
        public static void FrustumPlanesOfACamera()
        {
            Camera camera = new GameObject("Planes").AddComponent<Camera>();
            camera.transform.position = new Vector3(0f, 0f, -10f);
            Plane[] planes = GeometryUtility.CalculateFrustumPlanes(camera);
            Plane[] expected = GeometryUtility.CalculateFrustumPlanes(camera.projectionMatrix * camera.worldToCameraMatrix);
            for (int i = 0; i < 6; ++i)
            {
                Assert.AreEqual(expected[i].normal, planes[i].normal);
                Assert.AreEqual(expected[i].distance, planes[i].distance);
            }
            Assert.IsTrue(GeometryUtility.TestPlanesAABB(planes, new Bounds(Vector3.zero, Vector3.one)));
            Assert.IsFalse(GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0f, 0f, -20f), Vector3.one)));
        }

        public static void FewerThanSixPlanesAreRefused()
        {
            MethodInfo extract = typeof(GeometryUtility).GetMethod("INTERNAL_CALL_Internal_ExtractPlanes",
                                                                   BindingFlags.NonPublic | BindingFlags.Static);
            Plane marker = new Plane(Vector3.up, 7f);
            Plane[] five = new Plane[] { marker, marker, marker, marker, marker };
            object[] args = new object[] { five, Projection() };
            TargetInvocationException e = Assert.Throws<TargetInvocationException>(() => extract.Invoke(null, args));
            Assert.IsInstanceOf<ArgumentException>(e.InnerException);
            foreach (Plane p in five)
                Assert.AreEqual(7f, p.distance);
            args = new object[] { null, Projection() };
            e = Assert.Throws<TargetInvocationException>(() => extract.Invoke(null, args));
            Assert.IsInstanceOf<ArgumentException>(e.InnerException);
        }
    }
}
