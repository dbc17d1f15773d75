// Occlusion areas and portals from scripts: the area's box, the portal's flag.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class OcclusionScenarios
    {
        public static void AreaBoxesReadBackWhatWasSet()
        {
            OcclusionArea area = new GameObject("Area").AddComponent<OcclusionArea>();
            Assert.AreEqual(Vector3.zero, area.center);
            Assert.AreEqual(Vector3.one, area.size);
            area.center = new Vector3(1.25f, -2.5f, 1e-7f);
            area.size = new Vector3(3f, 0.1f, 1e6f);
            Assert.AreEqual(new Vector3(1.25f, -2.5f, 1e-7f), area.center);
            Assert.AreEqual(new Vector3(3f, 0.1f, 1e6f), area.size);
            Object.DestroyImmediate(area.gameObject);
        }

        // In a level without occlusion data, and on an inactive game object, open
        // stores the flag and reads it back.
        public static void PortalsStoreTheirFlag()
        {
            OcclusionPortal portal = new GameObject("Door").AddComponent<OcclusionPortal>();
            Assert.IsTrue(portal.open);
            portal.open = false;
            Assert.IsFalse(portal.open);
            portal.gameObject.SetActive(false);
            portal.open = true;
            portal.open = false;
            Assert.IsFalse(portal.open);
            Object.DestroyImmediate(portal.gameObject);
        }

        public static void DestroyedComponentsRaise()
        {
            GameObject holder = new GameObject("Gone");
            OcclusionArea area = holder.AddComponent<OcclusionArea>();
            OcclusionPortal portal = holder.AddComponent<OcclusionPortal>();
            Object.DestroyImmediate(holder);
            Assert.Throws<NullReferenceException>(() => { Vector3 unused = area.center; });
            Assert.Throws<NullReferenceException>(() => area.size = Vector3.one);
            Assert.Throws<NullReferenceException>(() => portal.open = true);
        }
    }
}
