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

        // The change flags the terrain instance keeps for its next draw.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PendingChanges(IntPtr terrainInstance);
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

        static void Throws<T>(Action action, string message) where T : Exception
        {
            try
            {
                action();
            }
            catch (T e)
            {
                if (message != null)
                    Assert.AreEqual(message, e.Message);
                return;
            }
            Assert.Fail("no " + typeof(T).Name);
        }

        public static void HeightRectanglesAreCheckedBeforeAnythingIsWritten()
        {
            TerrainData data = new TerrainData();
            Assert.AreEqual(33, data.heightmapWidth);
            Assert.AreEqual(33, data.heightmapHeight);
            data.heightmapResolution = 100;
            Assert.AreEqual(129, data.heightmapResolution);
            data.heightmapResolution = 513;
            Assert.AreEqual(513, data.heightmapResolution);
            Assert.AreEqual(513 * 513, data.GetHeights(0, 0, 513, 513).Length);
            const string outside = "Trying to access out-of-bounds terrain height information.";
            Throws<ArgumentException>(() => data.GetHeights(1, 0, 513, 1), outside);
            Throws<ArgumentException>(() => data.GetHeights(-1, 0, 1, 1), outside);
            float[,] none = data.GetHeights(0, 0, 0, 7);
            Assert.AreEqual(7, none.GetLength(0));
            Assert.AreEqual(0, none.GetLength(1));
            float[,] full = new float[513, 514];
            Throws<ArgumentException>(() => data.SetHeights(0, 0, full), null);
            Throws<ArgumentException>(() => data.SetHeights(-1, 0, new float[1, 1]), null);
            // The delayed form checks natively: nothing of a bad rectangle is written.
            float[,] raised = new float[2, 2] { { 1f, 1f }, { 1f, 1f } };
            Throws<ArgumentException>(() => data.SetHeightsDelayLOD(512, 0, raised), outside);
            Assert.AreEqual(0f, data.GetHeights(512, 0, 1, 1)[0, 0]);
            data.SetHeights(0, 0, new float[0, 0]);
            data.heightmapResolution = 0;
            Assert.AreEqual(33, data.heightmapResolution);
            Object.DestroyImmediate(data);
        }

        public static void RecordsHaveTheirDefaultsAndColoursClampIntoBytes()
        {
            DetailPrototype detail = new DetailPrototype();
            Assert.AreEqual(DetailRenderMode.Grass, detail.renderMode);
            Assert.AreEqual(1f, detail.minWidth);
            Assert.AreEqual(2f, detail.maxWidth);
            Assert.AreEqual(1f, detail.minHeight);
            Assert.AreEqual(2f, detail.maxHeight);
            Assert.AreEqual(0.1f, detail.noiseSpread);
            Assert.AreEqual(0.1f, detail.bendFactor);
            Assert.IsFalse(detail.usePrototypeMesh);
            Assert.AreEqual(new Color(67f / 255f, 249f / 255f, 42f / 255f, 1f), detail.healthyColor);
            SplatPrototype splat = new SplatPrototype();
            Assert.IsNull(splat.texture);
            Assert.AreEqual(new Vector2(15f, 15f), splat.tileSize);
            Assert.AreEqual(new Vector2(0f, 0f), splat.tileOffset);
            TreePrototype tree = new TreePrototype();
            Assert.IsNull(tree.prefab);
            Assert.AreEqual(0f, tree.bendFactor);
            TreeInstance instance = new TreeInstance();
            instance.color = new Color(2f, -1f, 0.5f, 1f);
            Assert.AreEqual(new Color(1f, 0f, 127f / 255f, 1f), instance.color);
        }

        public static void PrototypeArraysCrossFieldByFieldAndANullElementRaises()
        {
            TerrainData data = new TerrainData();
            DetailPrototype grass = new DetailPrototype();
            grass.minWidth = 0.25f;
            grass.renderMode = DetailRenderMode.GrassBillboard;
            grass.usePrototypeMesh = true;
            data.detailPrototypes = new DetailPrototype[] { grass };
            DetailPrototype back = data.detailPrototypes[0];
            Assert.AreEqual(0.25f, back.minWidth);
            Assert.AreEqual(DetailRenderMode.GrassBillboard, back.renderMode);
            Assert.IsTrue(back.usePrototypeMesh);
            Throws<NullReferenceException>(() => data.detailPrototypes = new DetailPrototype[] { grass, null }, "Element 1 is null");
            Assert.AreEqual(1, data.detailPrototypes.Length);
            data.detailPrototypes = null;
            Assert.AreEqual(0, data.detailPrototypes.Length);
            TreePrototype oak = new TreePrototype();
            oak.bendFactor = 3f;
            data.treePrototypes = new TreePrototype[] { oak };
            Assert.AreEqual(3f, data.treePrototypes[0].bendFactor);
            SplatPrototype sand = new SplatPrototype();
            sand.tileSize = new Vector2(4f, 8f);
            data.splatPrototypes = new SplatPrototype[] { sand, sand };
            Assert.AreEqual(2, data.alphamapLayers);
            Assert.AreEqual(new Vector2(4f, 8f), data.splatPrototypes[1].tileSize);
            Object.DestroyImmediate(data);
        }

        public static void DetailLayersAndAlphamapsAreCheckedNatively()
        {
            TerrainData data = new TerrainData();
            data.detailPrototypes = new DetailPrototype[] { new DetailPrototype(), new DetailPrototype() };
            data.SetDetailResolution(1024, 16);
            Assert.AreEqual(1024, data.detailResolution);
            Assert.AreEqual(16, data.detailResolutionPerPatch);
            data.SetDetailResolution(1024, 4);
            Assert.AreEqual(2048, data.detailWidth);
            data.SetDetailResolution(64, 8);
            data.SetDetailLayer(3, 4, 1, new int[,] { { 300, -5 } });
            int[,] read = data.GetDetailLayer(3, 4, 2, 1, 1);
            Assert.AreEqual(255, read[0, 0]);
            Assert.AreEqual(0, read[0, 1]);
            Assert.AreEqual(new int[] { 1 }, data.GetSupportedLayers(0, 0, 64, 64));
            Throws<ArgumentException>(() => data.SetDetailLayer(63, 0, 0, new int[,] { { 1, 1 } }), null);
            Throws<ArgumentException>(() => data.SetDetailLayer(0, 0, 2, new int[,] { { 1 } }), null);
            Assert.AreEqual(new int[] { 1 }, data.GetSupportedLayers(0, 0, 64, 64));
            data.splatPrototypes = new SplatPrototype[] { new SplatPrototype(), new SplatPrototype() };
            data.alphamapResolution = 16;
            Throws<ArgumentException>(() => data.GetAlphamaps(-1, 0, 1, 1), "Invalid argument for GetAlphaMaps");
            Throws<ArgumentException>(() => data.SetAlphamaps(15, 0, new float[1, 2, 2]), null);
            Throws<Exception>(() => data.SetAlphamaps(0, 0, new float[1, 1, 1]), null);
            Throws<ArgumentException>(() => data.GetAlphamapTexture(data.alphamapTextureCount), null);
            Assert.AreEqual(data.alphamapTextureCount, data.alphamapTextures.Length);
            Object.DestroyImmediate(data);
        }

        public static void SetHeightsMovesTreesOntoTheSurfaceTheDelayedFormDoesNot()
        {
            TerrainData data = TerrainTestNative.MakeRampData(64f, 10f, 64f);
            data.treePrototypes = new TreePrototype[] { new TreePrototype() };
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(0.5f, 0f, 0.5f);
            tree.prototypeIndex = 0;
            data.AddTree(ref tree);
            Assert.AreEqual(0.5f, data.treeInstances[0].position.y, 1e-3f);
            float[,] flat = new float[33, 33];
            data.SetHeightsDelayLOD(0, 0, flat);
            Assert.AreEqual(0.5f, data.treeInstances[0].position.y, 1e-3f);
            data.SetHeights(0, 0, flat);
            Assert.AreEqual(0f, data.treeInstances[0].position.y, 1e-3f);
            Throws<NullReferenceException>(() => data.treeInstances = null, null);
            Assert.IsTrue(data.HasTreeInstances());
            Assert.AreEqual(1, data.RemoveTrees(new Vector2(0.5f, 0.5f), 0.1f, -1));
            Assert.IsFalse(data.HasTreeInstances());
            Object.DestroyImmediate(data);
        }
        static int PendingTreeChanges(Terrain terrain)
        {
            const BindingFlags any = BindingFlags.NonPublic | BindingFlags.Instance;
            IntPtr handle = (IntPtr)typeof(Terrain).GetProperty("InstanceObject", any).GetValue(terrain, null);
            return TerrainTestNative.PendingChanges(handle) & (int)TerrainChangedFlags.TreeInstances;
        }

        public static void ATreeAddedThroughTheTerrainLeavesNoReload()
        {
            TerrainData data = TerrainTestNative.MakeRampData(64f, 10f, 64f);
            data.treePrototypes = new TreePrototype[] { new TreePrototype() };
            GameObject holder = Terrain.CreateTerrainGameObject(data);
            Terrain terrain = holder.GetComponent<Terrain>();
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(0.25f, 0f, 0.5f);
            tree.prototypeIndex = 0;
            tree.widthScale = tree.heightScale = 1f;
            int before = PendingTreeChanges(terrain);
            // The terrain's renderers take the tree themselves: no reload of all trees waits.
            for (int i = 0; i < 3; ++i)
                terrain.AddTreeInstance(tree);
            Assert.AreEqual(3, data.treeInstances.Length);
            Assert.AreEqual(before, PendingTreeChanges(terrain));
            Assert.AreEqual(2.5f, data.treeInstances[2].position.y * 10f, 1e-2f);
            // Added through the data, the terrain learns of it only from the announcement.
            data.AddTree(ref tree);
            Assert.AreNotEqual(0, PendingTreeChanges(terrain));
            terrain.AddTreeInstance(tree);
            Assert.AreNotEqual(0, PendingTreeChanges(terrain));
            // A refused tree changes nothing.
            tree.prototypeIndex = 4;
            terrain.AddTreeInstance(tree);
            Assert.AreEqual(5, data.treeInstances.Length);
            Object.DestroyImmediate(holder);
            Object.DestroyImmediate(data);
        }
    }
}
