// The managed cloth classes over their internal calls: values in and out, the
// vertices as copies of the live particles, the overloads' defaults, the
// coefficient arrays, the null-reference exception for null and destroyed
// components, and a hit's lightmap coordinate.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class ClothScenarios
    {
        public static void SettingsAndVerticesCross(InteractiveCloth cloth)
        {
            cloth.bendingStiffness = 1.5f;
            Assert.AreEqual(1f, cloth.bendingStiffness);
            cloth.stretchingStiffness = 0.5f;
            Assert.AreEqual(0.5f, cloth.stretchingStiffness);
            cloth.thickness = 0.25f;
            Assert.AreEqual(0.25f, cloth.thickness);
            cloth.externalAcceleration = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), cloth.externalAcceleration);
            cloth.randomAcceleration = new Vector3(0f, 4f, 0f);
            Assert.AreEqual(new Vector3(0f, 4f, 0f), cloth.randomAcceleration);
            cloth.useGravity = false;
            Assert.IsFalse(cloth.useGravity);
            cloth.selfCollision = true;
            Assert.IsTrue(cloth.selfCollision);
            cloth.friction = 0.75f;
            Assert.AreEqual(0.75f, cloth.friction);
            cloth.pressure = -1f;
            Assert.AreEqual(0f, cloth.pressure);
            cloth.attachmentResponse = 0.5f;
            Assert.AreEqual(0.5f, cloth.attachmentResponse);
            Assert.IsFalse(cloth.isTeared);
            Assert.IsNotNull(cloth.mesh);

            // The live particles only, a new array each time.
            Vector3[] first = cloth.vertices;
            Vector3[] second = cloth.vertices;
            Assert.AreEqual(100, first.Length);
            Assert.AreNotSame(first, second);
            Assert.AreEqual(first, second);
            Assert.AreEqual(100, cloth.normals.Length);
            first[0] = new Vector3(9f, 9f, 9f);
            Assert.AreNotEqual(first[0], cloth.vertices[0]);

            cloth.enabled = false;
            Assert.IsFalse(cloth.enabled);
            cloth.enabled = true;
        }

        public static void OverloadsAndNullColliders(InteractiveCloth cloth)
        {
            cloth.AttachToCollider(null);
            cloth.AttachToCollider(null, true);
            cloth.AttachToCollider(null, true, true);
            cloth.DetachFromCollider(null);
            cloth.AddForceAtPosition(new Vector3(0f, 1f, 0f), Vector3.zero, 0.5f);
            cloth.AddForceAtPosition(new Vector3(0f, 1f, 0f), Vector3.zero, 0.5f, ForceMode.VelocityChange);
            ClothRenderer renderer = cloth.GetComponent<ClothRenderer>();
            Assert.IsTrue(renderer.pauseWhenNotVisible);
            renderer.pauseWhenNotVisible = false;
            Assert.IsFalse(renderer.pauseWhenNotVisible);
        }

        public static void CoefficientsChangeOneVertex(SkinnedCloth cloth)
        {
            ClothSkinningCoefficient[] coefficients = cloth.coefficients;
            Assert.AreEqual(100, coefficients.Length);
            Assert.AreEqual(0.05f, coefficients[3].maxDistance);
            Assert.AreEqual(0.5f, coefficients[3].collisionSphereRadius);
            coefficients[3].maxDistance = 0.25f;
            Assert.AreEqual(0.05f, cloth.coefficients[3].maxDistance);
            cloth.coefficients = coefficients;
            Assert.AreEqual(0.25f, cloth.coefficients[3].maxDistance);
            Assert.AreEqual(0.05f, cloth.coefficients[4].maxDistance);

            // One too few, or none: the message and the old values.
            ClothSkinningCoefficient[] shorter = new ClothSkinningCoefficient[99];
            cloth.coefficients = shorter;
            cloth.coefficients = null;
            Assert.AreEqual(0.25f, cloth.coefficients[3].maxDistance);

            cloth.worldVelocityScale = 2f;
            Assert.AreEqual(2f, cloth.worldVelocityScale);
            cloth.worldAccelerationScale = 3f;
            Assert.AreEqual(3f, cloth.worldAccelerationScale);
            cloth.SetEnabledFading(false);
        }

        public static void NullAndDestroyedClothsRaise(InteractiveCloth cloth)
        {
            InteractiveCloth none = null;
            Assert.Throws<NullReferenceException>(() => { float f = none.friction; });
            TestNative.DestroyNow(cloth);
            Assert.Throws<NullReferenceException>(() => cloth.friction = 0.1f);
            Assert.Throws<NullReferenceException>(() => { Vector3[] v = cloth.vertices; });
            Assert.Throws<NullReferenceException>(() => cloth.AttachToCollider(null));
        }

        // The quad at z 5 has (u, v) = ((x + 1) / 2, (y + 1) / 2) in its second
        // set; its renderer's lightmap scales by (2, 3) and moves by (0.5, 0.25).
        public static void ALightmapCoordGoesThroughTheRenderer(MeshCollider quad)
        {
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Vector3(0.5f, 0.25f, 0f), Vector3.forward, out hit));
            Assert.AreEqual(quad, hit.collider);
            Vector2 second = hit.textureCoord2;
            Assert.AreEqual(0.75f, second.x, 1e-4f);
            Assert.AreEqual(0.625f, second.y, 1e-4f);
            Vector2 lightmap = hit.lightmapCoord;
            Assert.AreEqual(0.75f * 2f + 0.5f, lightmap.x, 1e-4f);
            Assert.AreEqual(0.625f * 3f + 0.25f, lightmap.y, 1e-4f);

            RaycastHit none = new RaycastHit();
            Assert.AreEqual(Vector2.zero, none.textureCoord);
            Assert.Throws<NullReferenceException>(() => { Vector2 c = none.lightmapCoord; });
        }
    }
}
