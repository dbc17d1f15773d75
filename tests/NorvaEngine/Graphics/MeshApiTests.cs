// The managed logic of meshes: the combine record and its mesh reference, the
// bone-weight value type's comparisons and hash, the forwarding overloads and
// aliases, and the combine calls' handling of records that name no mesh.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class MeshApiTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        Mesh NewQuad(float x)
        {
            Mesh mesh = made.Keep(new Mesh());
            mesh.vertices = new Vector3[] { new Vector3(x, 0, 0), new Vector3(x, 1, 0), new Vector3(x + 1, 1, 0), new Vector3(x + 1, 0, 0) };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            return mesh;
        }

        static CombineInstance Instance(Mesh mesh, Matrix4x4 transform)
        {
            CombineInstance instance = new CombineInstance();
            instance.mesh = mesh;
            instance.transform = transform;
            return instance;
        }

        [Test]
        public void ANewCombineInstanceNamesNothing()
        {
            CombineInstance instance = new CombineInstance();
            Assert.IsNull(instance.mesh);
            Assert.AreEqual(0, instance.subMeshIndex);
            for (int i = 0; i < 16; i++)
                Assert.AreEqual(0f, instance.transform[i]);

            Mesh mesh = NewQuad(0);
            instance.mesh = mesh;
            Assert.AreSame(mesh, instance.mesh);
            instance.mesh = null;
            Assert.IsNull(instance.mesh);

            // A destroyed mesh is null when set and when read back.
            instance.mesh = mesh;
            Object.DestroyImmediate(mesh);
            Assert.IsNull(instance.mesh);
            Mesh other = NewQuad(0);
            Object.DestroyImmediate(other);
            instance.mesh = other;
            CombineInstance fresh = new CombineInstance();
            Assert.AreEqual(fresh, instance);
        }

        // The mesh reference of a record is tested by class: a material's ID is no mesh.
        [Test]
        public void ARecordNamingAnotherClassIsANullMesh()
        {
            Material material = made.Keep(new Material("Shader \"Test/Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }"));
            CombineInstance[] records = new CombineInstance[2];
            records[0] = Instance(NewQuad(0), Matrix4x4.identity);
            records[1].transform = Matrix4x4.identity;
            System.Reflection.FieldInfo id = typeof(CombineInstance).GetField("m_MeshInstanceID", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            object boxed = records[1];
            id.SetValue(boxed, material.GetInstanceID());
            records[1] = (CombineInstance)boxed;
            Assert.IsNull(records[1].mesh);

            Mesh target = made.Keep(new Mesh());
            List<string> log = ScriptLog.During(() => target.CombineMeshes(records));
            CollectionAssert.AreEqual(new string[] { "Combine mesh instance 1 is null." }, log);
            Assert.AreEqual(4, target.vertexCount);

            // Static batching skips such a record when it gathers the vertices.
            MeshSubsetCombineUtility.MeshInstance[] meshes = new MeshSubsetCombineUtility.MeshInstance[2];
            meshes[0].meshInstanceID = records[0].mesh.GetInstanceID();
            meshes[1].meshInstanceID = material.GetInstanceID();
            meshes[0].transform = meshes[1].transform = Matrix4x4.identity;
            Mesh batch = made.Keep(StaticBatchingUtility.InternalCombineVertices(meshes, "Batch"));
            Assert.AreEqual(4, batch.vertexCount);
        }

        // The combined mesh of static batching is filled only when it is a live mesh.
        [Test]
        public void CombiningIndicesIntoNoMeshDoesNothing()
        {
            Mesh source = NewQuad(0);
            MeshSubsetCombineUtility.SubMeshInstance[] subsets = new MeshSubsetCombineUtility.SubMeshInstance[1];
            subsets[0].meshInstanceID = source.GetInstanceID();
            subsets[0].transform = Matrix4x4.identity;
            Mesh dead = NewQuad(2);
            Object.DestroyImmediate(dead);
            List<string> log = ScriptLog.During(() =>
            {
                StaticBatchingUtility.InternalCombineIndices(subsets, null);
                StaticBatchingUtility.InternalCombineIndices(subsets, dead);
            });
            Assert.AreEqual(0, log.Count);
            Assert.IsTrue(source.isReadable);
            Assert.AreEqual(1, source.subMeshCount);
        }

        // The shorter forms merge into one sub-mesh unless told not to, and always apply the matrices.
        [TestCase(1, true, 1)]
        [TestCase(2, false, 2)]
        [TestCase(3, false, 2)]
        public void CombineOverloadsFillInTheirDefaults(int arguments, bool merge, int subMeshes)
        {
            Matrix4x4 moved = Matrix4x4.TRS(new Vector3(5, 0, 0), Quaternion.identity, Vector3.one);
            CombineInstance[] records = { Instance(NewQuad(0), Matrix4x4.identity), Instance(NewQuad(0), moved) };
            Mesh target = made.Keep(new Mesh());
            if (arguments == 1)
                target.CombineMeshes(records);
            else if (arguments == 2)
                target.CombineMeshes(records, merge);
            else
                target.CombineMeshes(records, merge, true);
            Assert.AreEqual(subMeshes, target.subMeshCount);
            Assert.AreEqual(new Vector3(6, 1, 0), target.vertices[6]);
        }

        [Test]
        public void Uv1IsTheSecondTextureChannel()
        {
            Mesh mesh = NewQuad(0);
            Vector2[] first = { new Vector2(0, 0), new Vector2(0, 1), new Vector2(1, 1), new Vector2(1, 0) };
            mesh.uv1 = first;
            CollectionAssert.AreEqual(first, mesh.uv2);
            Vector2[] second = { new Vector2(0.5f, 0), new Vector2(0.5f, 1), new Vector2(1, 1), new Vector2(1, 0.5f) };
            mesh.uv2 = second;
            CollectionAssert.AreEqual(second, mesh.uv1);
            Assert.AreEqual(0, mesh.uv.Length);
        }

        [Test]
        public void TrianglesMakeOneSubMeshAndOutOfRangeTopologiesAreLogged()
        {
            Mesh mesh = NewQuad(0);
            mesh.subMeshCount = 3;
            mesh.triangles = new int[] { 0, 1, 2 };
            Assert.AreEqual(1, mesh.subMeshCount);
            foreach (int subMesh in new int[] { -1, 1 })
            {
                MeshTopology topology = MeshTopology.Points;
                List<string> log = ScriptLog.During(() => topology = mesh.GetTopology(subMesh));
                Assert.AreEqual(MeshTopology.Triangles, topology);
                CollectionAssert.AreEqual(new string[] { "Failed getting topology. Submesh index is out of bounds." }, log);
            }
        }

        static BoneWeight Weight(float w0, float w1, int bone0, int bone1, int bone3)
        {
            BoneWeight weight = new BoneWeight();
            weight.weight0 = w0;
            weight.weight1 = w1;
            weight.weight2 = 0.125f;
            weight.weight3 = -0.5f;
            weight.boneIndex0 = bone0;
            weight.boneIndex1 = bone1;
            weight.boneIndex2 = -7;
            weight.boneIndex3 = bone3;
            return weight;
        }

        // Against (0.75, 0.25, 0.125, -0.5) on bones (3, 9, -7, 40): the other
        // weight's w0, w1 and bones, then whether == and Equals hold.
        [TestCase(0.75f, 0.25f, 3, 9, 40, true, true)]
        [TestCase(0.7500001f, 0.25f, 3, 9, 40, true, false)]
        [TestCase(0.75f, 0.2500003f, 3, 9, 40, true, false)]
        [TestCase(0.76f, 0.25f, 3, 9, 40, false, false)]
        [TestCase(0.75f, 0.25f, 3, 9, 41, false, false)]
        [TestCase(0.75f, 0.25f, 4, 9, 40, false, false)]
        public void BoneWeightsCompareWithAndWithoutTolerance(float w0, float w1, int bone0, int bone1, int bone3, bool equal, bool exact)
        {
            BoneWeight reference = Weight(0.75f, 0.25f, 3, 9, 40);
            BoneWeight other = Weight(w0, w1, bone0, bone1, bone3);
            Assert.AreEqual(equal, reference == other, "==");
            Assert.AreEqual(!equal, reference != other, "!=");
            Assert.AreEqual(exact, reference.Equals(other), "Equals");
            Assert.AreEqual(exact, other.Equals((object)reference), "Equals, the other way");
        }

        [Test]
        public void BoneWeightEqualsOnlyAnotherBoneWeight()
        {
            BoneWeight weight = Weight(1, 0, 0, 0, 0);
            Assert.IsFalse(weight.Equals(null));
            Assert.IsFalse(weight.Equals(new Vector4(1, 0, 0.125f, -0.5f)));
            Assert.IsTrue(weight.Equals((object)Weight(1, 0, 0, 0, 0)));
        }

        // Each term by hand: indices as they are, weights as their bit patterns, arithmetic right shifts.
        [Test]
        public void BoneWeightHashMixesBonesAndWeightBits()
        {
            BoneWeight weight = Weight(0.75f, 0.25f, 3, 9, 40);
            int expected = 3 ^ (9 << 2) ^ (-7 >> 2) ^ (40 >> 1) ^ (0x3F400000 << 5) ^ (0x3E800000 << 4) ^ (0x3E000000 >> 4) ^
                           (unchecked((int)0xBF000000) >> 3);
            Assert.AreEqual(expected, weight.GetHashCode());
            Assert.AreEqual(Weight(0.75f, 0.25f, 3, 9, 40).GetHashCode(), weight.GetHashCode());
            Assert.AreNotEqual(Weight(0.75f, 0.25f, 4, 9, 40).GetHashCode(), weight.GetHashCode());
        }
    }
}
