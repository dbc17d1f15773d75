// Static batching from scripts over objects made here: which objects are
// combined, into how many meshes and under which names, what a second run
// leaves, and the objects that are left alone. The objects sort by their first
// material, then by lightmap index, so the fixtures order them by lightmap index.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class StaticBatchingTests
    {
        readonly Made made = new Made();
        Material shared;

        [SetUp]
        public void MakeTheSharedMaterial()
        {
            shared = made.Keep(new Material("Shader \"Test/Batched\" { SubShader { Pass { Color (1, 1, 1, 1) } } }"));
        }

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        // A strip of vertexCount vertices on the unit square around the origin, one triangle per three.
        Mesh NewMesh(int vertexCount)
        {
            Mesh mesh = made.Keep(new Mesh());
            Vector3[] vertices = new Vector3[vertexCount];
            for (int i = 0; i < vertexCount; i++)
                vertices[i] = new Vector3((i % 2) - 0.5f, ((i / 2) % 2) - 0.5f, 0f);
            mesh.vertices = vertices;
            int[] triangles = new int[(vertexCount / 3) * 3];
            for (int i = 0; i < triangles.Length; i++)
                triangles[i] = i;
            mesh.triangles = triangles;
            return mesh;
        }

        GameObject Place(string name, Mesh mesh, Vector3 position, int lightmapIndex, GameObject parent)
        {
            GameObject go = made.Keep(new GameObject(name, typeof(MeshFilter), typeof(MeshRenderer)));
            if (parent != null)
                go.transform.parent = parent.transform;
            go.transform.position = position;
            go.GetComponent<MeshFilter>().sharedMesh = mesh;
            go.renderer.sharedMaterial = shared;
            go.renderer.lightmapIndex = lightmapIndex;
            return go;
        }

        GameObject Root(string name, Vector3 position)
        {
            GameObject root = made.Keep(new GameObject(name));
            root.transform.position = position;
            return root;
        }

        static Mesh MeshOf(GameObject go) { return go.GetComponent<MeshFilter>().sharedMesh; }

        static void ExpectUnbatched(GameObject go, Mesh mesh)
        {
            Assert.AreSame(mesh, MeshOf(go), go.name);
            Assert.IsFalse(go.renderer.isPartOfStaticBatch, go.name);
            Assert.IsNull(go.renderer.staticBatchRootTransform, go.name);
        }

        static void ExpectBatched(GameObject go, Mesh combined, Transform root)
        {
            Assert.AreSame(combined, MeshOf(go), go.name);
            Assert.IsTrue(go.renderer.isPartOfStaticBatch, go.name);
            Assert.AreEqual(root, go.renderer.staticBatchRootTransform, go.name);
            Assert.IsTrue(go.renderer.enabled, go.name);
        }

        [Test]
        public void TwoObjectsOfFortyThousandVerticesStayApart()
        {
            Mesh big = NewMesh(40000);
            GameObject root = Root("Root", Vector3.zero);
            GameObject first = Place("First", big, new Vector3(-2, 0, 0), 0, root);
            GameObject second = Place("Second", big, new Vector3(2, 0, 0), 1, root);
            StaticBatchingUtility.Combine(root);
            ExpectUnbatched(first, big);
            ExpectUnbatched(second, big);
        }

        // Four of 30,000 vertices: the third would pass 64,000, so two batches of two.
        [Test]
        public void ASecondBatchIsNumberedAndASecondRunChangesNothing()
        {
            GameObject root = Root("Shelf", new Vector3(0, 10, 0));
            GameObject[] objects = new GameObject[4];
            for (int i = 0; i < 4; i++)
                objects[i] = Place("Block" + i, NewMesh(30000), new Vector3(4 * i, 10, 0), i, root);
            StaticBatchingUtility.Combine(root);

            Mesh firstBatch = MeshOf(objects[0]), secondBatch = MeshOf(objects[2]);
            Assert.AreEqual("Combined Mesh (root: Shelf)", firstBatch.name);
            Assert.AreEqual("Combined Mesh (root: Shelf) 2", secondBatch.name);
            made.Keep(firstBatch);
            made.Keep(secondBatch);
            for (int i = 0; i < 4; i++)
                ExpectBatched(objects[i], i < 2 ? firstBatch : secondBatch, root.transform);
            Assert.AreEqual(60000, firstBatch.vertexCount);
            Assert.AreEqual(2, firstBatch.subMeshCount);
            Assert.IsFalse(firstBatch.isReadable);
            // In the root's space: the first pair spans x -0.5 .. 4.5 at y 0.
            Assert.AreEqual(new Vector3(2, 0, 0), firstBatch.bounds.center);
            Assert.AreEqual(new Vector3(2.5f, 0.5f, 0), firstBatch.bounds.extents);
            Assert.AreEqual(new Vector3(10, 0, 0), secondBatch.bounds.center);

            int meshes = Object.FindObjectsOfType(typeof(Mesh)).Length;
            StaticBatchingUtility.Combine(root);
            Assert.AreEqual(meshes, Object.FindObjectsOfType(typeof(Mesh)).Length);
            for (int i = 0; i < 4; i++)
                ExpectBatched(objects[i], i < 2 ? firstBatch : secondBatch, root.transform);
        }

        // A mesh past the limit builds what came before it and then stands alone, as does what follows it.
        [Test]
        public void AMeshPastTheLimitIsNeverCombined()
        {
            Mesh small = NewMesh(100), huge = NewMesh(65000);
            GameObject a = Place("A", small, Vector3.zero, 0, null);
            GameObject b = Place("B", small, Vector3.one, 1, null);
            GameObject c = Place("C", huge, Vector3.zero, 2, null);
            GameObject d = Place("D", small, Vector3.zero, 3, null);
            StaticBatchingUtility.Combine(new GameObject[] { d, c, b, a }, null);
            Mesh batch = made.Keep(MeshOf(a));
            Assert.AreEqual("Combined Mesh (root: scene)", batch.name);
            ExpectBatched(b, batch, null);
            ExpectUnbatched(c, huge);
            ExpectUnbatched(d, small);
        }

        // Only the two plain objects are combined; each other one fails one test.
        [Test]
        public void ObjectsThatCannotBeBatchedAreLeftAlone()
        {
            Mesh mesh = NewMesh(300);
            Mesh unreadable = NewMesh(300);
            unreadable.UploadMeshData(true);
            GameObject root = Root("Mixed", Vector3.zero);
            GameObject plain = Place("Plain", mesh, Vector3.zero, 0, root);
            GameObject disabled = Place("Disabled", mesh, Vector3.zero, 1, root);
            disabled.renderer.enabled = false;
            GameObject locked = Place("Locked", unreadable, Vector3.zero, 2, root);
            GameObject empty = Place("Empty", null, Vector3.zero, 3, root);
            GameObject bare = made.Keep(new GameObject("Bare", typeof(MeshRenderer)));
            bare.transform.parent = root.transform;
            GameObject other = Place("Other", mesh, Vector3.zero, 4, root);
            StaticBatchingUtility.Combine(root);
            Mesh batch = made.Keep(MeshOf(plain));
            ExpectBatched(other, batch, root.transform);
            Assert.AreEqual(600, batch.vertexCount);
            ExpectUnbatched(disabled, mesh);
            Assert.IsFalse(disabled.renderer.enabled);
            ExpectUnbatched(locked, unreadable);
            ExpectUnbatched(empty, null);
            Assert.IsFalse(bare.renderer.isPartOfStaticBatch);
        }

        [Test]
        public void ExtraMaterialsAreDroppedWithAWarning()
        {
            Mesh mesh = NewMesh(30);
            GameObject root = Root("Warned", Vector3.zero);
            GameObject first = Place("First", mesh, Vector3.zero, 0, root);
            Material extra = made.Keep(new Material(shared));
            first.renderer.sharedMaterials = new Material[] { shared, extra, extra };
            GameObject second = Place("Second", mesh, Vector3.zero, 1, root);
            List<string> log = ScriptLog.During(() => StaticBatchingUtility.Combine(root));
            CollectionAssert.AreEqual(new string[] { "Mesh has more materials (3) than sub-meshes (1); the extra materials are dropped" }, log);
            CollectionAssert.AreEqual(new Material[] { shared }, first.renderer.sharedMaterials);
            Mesh batch = made.Keep(MeshOf(first));
            ExpectBatched(second, batch, root.transform);
            Assert.AreEqual(2, batch.subMeshCount);
        }

        // Run-time materials have negative IDs, later ones lower; no material counts as 0.
        [Test]
        public void TheCallersArrayIsSortedByMaterialThenLightmap()
        {
            Mesh mesh = NewMesh(30);
            Material later = made.Keep(new Material(shared));
            GameObject plainLater = Place("Shared, lightmap 1", mesh, Vector3.zero, 1, null);
            GameObject plainFirst = Place("Shared, lightmap 0", mesh, Vector3.zero, 0, null);
            GameObject newer = Place("Later material", mesh, Vector3.zero, 5, null);
            newer.renderer.sharedMaterial = later;
            GameObject none = Place("No material", mesh, Vector3.zero, 0, null);
            none.renderer.sharedMaterials = new Material[0];
            GameObject bare = made.Keep(new GameObject("No filter"));
            GameObject[] gos = { bare, none, plainLater, newer, plainFirst };
            StaticBatchingUtility.Combine(gos, null);
            made.Keep(MeshOf(plainFirst));
            // The object without a filter has no renderer: material 0 and lightmap -1, before the one with lightmap 0.
            CollectionAssert.AreEqual(new GameObject[] { newer, plainFirst, plainLater, bare, none }, gos);
            Assert.IsFalse(none.renderer.isPartOfStaticBatch);
        }

        // Nothing in this engine reports itself as statically batchable.
        [Test]
        public void OnlyStaticObjectsMeansNone()
        {
            Mesh mesh = NewMesh(30);
            GameObject root = Root("Static", Vector3.zero);
            GameObject first = Place("First", mesh, Vector3.zero, 0, root);
            GameObject second = Place("Second", mesh, Vector3.zero, 1, root);
            first.isStatic = true;
            second.isStatic = true;
            Type combiner = typeof(StaticBatchingUtility).Assembly.GetType("NorvaEngine.StaticBatchCombiner");
            combiner.GetMethod("Combine", new Type[] { typeof(GameObject), typeof(bool) }).Invoke(null, new object[] { root, true });
            ExpectUnbatched(first, mesh);
            ExpectUnbatched(second, mesh);
        }

        // A null root takes every game object of the scene, in world space.
        [Test]
        public void ANullRootTakesTheWholeScene()
        {
            Mesh mesh = NewMesh(30);
            GameObject left = Place("Left", mesh, new Vector3(-3, 0, 0), 0, Root("One", Vector3.zero));
            GameObject right = Place("Right", mesh, new Vector3(3, 0, 0), 1, Root("Two", new Vector3(0, 5, 0)));
            StaticBatchingUtility.Combine(null);
            Mesh batch = made.Keep(MeshOf(left));
            Assert.AreEqual("Combined Mesh (root: scene)", batch.name);
            ExpectBatched(right, batch, null);
            Assert.AreEqual(new Vector3(0, 0, 0), batch.bounds.center);
        }
    }
}
