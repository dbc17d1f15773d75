// The terrain API as scripts use it inside the engine: the component's
// defaults, managed fields that stay the authority over the native instance,
// the active terrains, heights sampled from a terrain's data, and trees
// without data.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    // Test-only internal calls of the test program.
    public static class TerrainTestNative
    {
        // A 33 x 33 terrain data of the size whose heights rise along x from 0 to the full height.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TerrainData MakeRampData(float sizeX, float sizeY, float sizeZ);
    }

    public static class TerrainScenarios
    {
        static object Native(Terrain terrain, string call)
        {
            const BindingFlags any = BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;
            object handle = typeof(Terrain).GetProperty("InstanceObject", any).GetValue(terrain, null);
            return typeof(Terrain).GetMethod(call, any).Invoke(null, new object[] { handle });
        }

        static Terrain MakeTerrain(string name)
        {
            GameObject holder = new GameObject(name);
            holder.SetActive(false);
            return holder.AddComponent<Terrain>();
        }

        public static void DefaultsOfANewTerrain()
        {
            Terrain terrain = MakeTerrain("Defaults");
            Assert.AreEqual(5000f, terrain.treeDistance);
            Assert.AreEqual(50f, terrain.treeBillboardDistance);
            Assert.AreEqual(5f, terrain.treeCrossFadeLength);
            Assert.AreEqual(50, terrain.treeMaximumFullLODCount);
            Assert.AreEqual(80f, terrain.detailObjectDistance);
            Assert.AreEqual(1f, terrain.detailObjectDensity);
            Assert.AreEqual(5f, terrain.heightmapPixelError);
            Assert.AreEqual(1000f, terrain.basemapDistance);
            Assert.AreEqual(1000f, terrain.splatmapDistance);
            Assert.AreEqual(0, terrain.heightmapMaximumLOD);
            Assert.IsTrue(terrain.castShadows);
            Assert.AreEqual(-1, terrain.lightmapIndex);
            Assert.AreEqual(1024, terrain.lightmapSize);
            Assert.IsTrue(terrain.drawTreesAndFoliage);
            Assert.IsTrue(terrain.collectDetailPatches);
            Assert.IsNull(terrain.terrainData);
            Assert.AreEqual(7, terrain.editorRenderFlags);
            Object.DestroyImmediate(terrain.gameObject);
        }

        public static void ManagedFieldsStayTheAuthority()
        {
            Terrain terrain = MakeTerrain("Fields");
            terrain.lightmapSize = 512;
            Assert.AreEqual(512, terrain.lightmapSize);
            Assert.AreEqual(1024, (int)Native(terrain, "Internal_GetLightmapSize"));
            terrain.detailObjectDensity = 3f;
            Assert.AreEqual(3f, terrain.detailObjectDensity);
            Assert.AreEqual(1f, (float)Native(terrain, "Internal_GetDetailObjectDensity"));
            terrain.ShiftLightmapIndex(2);
            Assert.AreEqual(1, terrain.lightmapIndex);
            terrain.treeDistance = 123f;
            // A destroyed instance comes back from the fields on the next read.
            typeof(Terrain).GetMethod("OnDestroy", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(terrain, null);
            Assert.AreEqual(123f, terrain.treeDistance);
            Assert.AreEqual(123f, (float)Native(terrain, "Internal_GetTreeDistance"));
            Object.DestroyImmediate(terrain.gameObject);
        }

        public static void ActiveTerrainsAreTheEnabledOnes()
        {
            Terrain first = MakeTerrain("First");
            Terrain second = MakeTerrain("Second");
            Assert.IsNull(Terrain.activeTerrain);
            Assert.AreEqual(0, Terrain.activeTerrains.Length);
            first.gameObject.SetActive(true);
            second.gameObject.SetActive(true);
            Assert.AreEqual(2, Terrain.activeTerrains.Length);
            Assert.AreSame(first, Terrain.activeTerrains[0]);
            Assert.AreSame(second, Terrain.activeTerrains[1]);
            Assert.IsNotNull(Terrain.activeTerrain);
            first.gameObject.SetActive(false);
            second.gameObject.SetActive(false);
            Assert.IsNull(Terrain.activeTerrain);
            Object.DestroyImmediate(first.gameObject);
            Object.DestroyImmediate(second.gameObject);
        }

        public static void SampleHeightFollowsTheData()
        {
            TerrainData data = TerrainTestNative.MakeRampData(64f, 10f, 32f);
            GameObject holder = Terrain.CreateTerrainGameObject(data);
            holder.transform.position = new Vector3(100f, 5f, -50f);
            Terrain terrain = holder.GetComponent<Terrain>();
            Assert.AreSame(data, terrain.terrainData);
            Assert.IsTrue(data.HasUser(holder));
            Assert.AreEqual(new Vector3(100f, 5f, -50f), terrain.GetPosition());
            // The ramp: height x / 64 of the full 10 (stored in steps of 1/32766).
            Assert.AreEqual(0f, terrain.SampleHeight(new Vector3(100f, 0f, -40f)), 1e-3f);
            Assert.AreEqual(5f, terrain.SampleHeight(new Vector3(132f, 0f, -40f)), 1e-3f);
            Assert.AreEqual(2.5f, terrain.SampleHeight(new Vector3(116f, 99f, -30f)), 1e-3f);
            Object.DestroyImmediate(holder);
        }

        public static void TreeDataReadsNull()
        {
            GameObject holder = new GameObject("Tree");
            Tree tree = holder.AddComponent<Tree>();
            tree.data = null;
            Assert.IsNull(tree.data);
            Object.DestroyImmediate(holder);
        }
    }
}
