// Renderers, skinned renderers and mesh filters from scripts.
using System;
using System.Reflection;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class RendererScenarios
    {
        static Material NewMaterial(string name)
        {
            return new Material("Shader \"" + name + "\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
        }

        public static void Materials(Renderer renderer)
        {
            renderer.sharedMaterials = new Material[0];
            Assert.IsNull(renderer.sharedMaterial);
            Assert.AreEqual(0, renderer.sharedMaterials.Length);
            Material m = NewMaterial("Test/M");
            renderer.material = m;
            Assert.AreEqual(1, renderer.sharedMaterials.Length);
            Assert.AreSame(m, renderer.sharedMaterial);

            Material copy = renderer.material;
            Assert.AreNotSame(m, copy);
            Assert.AreEqual("Test/M (Instance)", copy.name);
            Assert.AreSame(copy, renderer.material);
            Assert.AreSame(copy, renderer.sharedMaterial);

            renderer.sharedMaterials = new Material[] { m, null, m };
            Material[] shared = renderer.sharedMaterials;
            Assert.AreEqual(3, shared.Length);
            Assert.AreSame(m, shared[0]);
            Assert.IsNull(shared[1]);
            Material[] owned = renderer.materials;
            Assert.AreEqual(3, owned.Length);
            Assert.AreNotSame(m, owned[2]);
            Assert.AreSame(owned[2], renderer.sharedMaterials[2]);

            renderer.sharedMaterials = new Material[0];
            Assert.AreEqual(0, renderer.sharedMaterials.Length);
            NullReferenceException e = Assert.Throws<NullReferenceException>(() => renderer.sharedMaterials = null);
            Assert.AreEqual("material array is null", e.Message);
            Assert.Throws<NullReferenceException>(() => renderer.materials = null);

            renderer.sharedMaterial = m;
            MethodInfo setSubset = typeof(Renderer).GetMethod("SetSubsetIndex", BindingFlags.NonPublic | BindingFlags.Instance);
            setSubset.Invoke(renderer, new object[] { 3, 1 });
            Material[] grown = renderer.sharedMaterials;
            Assert.AreEqual(4, grown.Length);
            Assert.AreSame(m, grown[0]);
            Assert.IsNull(grown[3]);
        }

        public static void Sorting(Renderer renderer)
        {
            renderer.sortingOrder = 40000;
            Assert.AreEqual(-25536, renderer.sortingOrder);
            renderer.sortingOrder = -1;
            Assert.AreEqual(-1, renderer.sortingOrder);
            renderer.sortingLayerName = "No Such Layer";
            Assert.AreEqual(0, renderer.sortingLayerID);
            Assert.AreEqual("", renderer.sortingLayerName);
        }

        public static void Lightmaps(Renderer renderer)
        {
            renderer.lightmapIndex = 7;
            Assert.AreEqual(7, renderer.lightmapIndex);
            renderer.lightmapIndex = 300;
            Assert.AreEqual(-1, renderer.lightmapIndex);
            renderer.lightmapIndex = 255;
            Assert.AreEqual(-1, renderer.lightmapIndex);
            renderer.lightmapTilingOffset = new Vector4(2, 3, 0.5f, 0.25f);
            Assert.AreEqual(new Vector4(2, 3, 0.5f, 0.25f), renderer.lightmapTilingOffset);
            renderer.useLightProbes = true;
            Assert.IsTrue(renderer.useLightProbes);
            renderer.castShadows = false;
            Assert.IsFalse(renderer.castShadows);
            renderer.receiveShadows = true;
            Assert.IsTrue(renderer.receiveShadows);
            Assert.IsFalse(renderer.isPartOfStaticBatch);
            Assert.IsNull(renderer.lightProbeAnchor);
            renderer.lightProbeAnchor = renderer.transform;
            Assert.AreSame(renderer.transform, renderer.lightProbeAnchor);
            renderer.enabled = false;
            Assert.IsFalse(renderer.enabled);
            renderer.enabled = true;
        }

        public static void PropertyBlocks(Renderer renderer)
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat("_Glow", 0.75f);
            renderer.SetPropertyBlock(block);
            block.SetFloat("_Glow", 0.25f);
            MaterialPropertyBlock dest = new MaterialPropertyBlock();
            renderer.GetPropertyBlock(dest);
            Assert.AreEqual(0.75f, dest.GetFloat("_Glow"));
            renderer.SetPropertyBlock(null);
            renderer.GetPropertyBlock(dest);
            Assert.AreEqual(0f, dest.GetFloat("_Glow"));
            NullReferenceException e = Assert.Throws<NullReferenceException>(() => renderer.GetPropertyBlock(null));
            Assert.AreEqual("dest property block is null", e.Message);
        }

        public static void RenderWithoutAPass(Renderer renderer) { renderer.Render(0); }

        public static void BlendShapeWeightsOutOfRange(SkinnedMeshRenderer skin)
        {
            skin.SetBlendShapeWeight(0, 50f);
            Assert.AreEqual(0f, skin.GetBlendShapeWeight(0));
            skin.quality = (SkinQuality)3;
            Assert.AreEqual(3, (int)skin.quality);
            skin.updateWhenOffscreen = true;
            Assert.IsTrue(skin.updateWhenOffscreen);
            Transform[] bones = new Transform[] { skin.transform, null };
            skin.bones = bones;
            Transform[] read = skin.bones;
            Assert.AreEqual(2, read.Length);
            Assert.AreSame(skin.transform, read[0]);
            Assert.IsNull(read[1]);
            skin.rootBone = skin.transform;
            Assert.AreSame(skin.transform, skin.rootBone);
            Assert.Throws<NullReferenceException>(() => skin.BakeMesh(null));
        }

        public static void FilterMeshes(MeshFilter filter)
        {
            Mesh shared = filter.sharedMesh;
            Assert.IsNotNull(shared);
            Mesh own = filter.mesh;
            Assert.AreNotSame(shared, own);
            Assert.AreEqual(shared.name + " Instance", own.name);
            Assert.AreSame(own, filter.mesh);
            Assert.AreSame(own, filter.sharedMesh);
            filter.sharedMesh = null;
            Assert.IsNull(filter.sharedMesh);
            filter.mesh = shared;
            Assert.AreSame(shared, filter.sharedMesh);
        }

        // Every class's members raise on a destroyed receiver.
        public static void DestroyedReceiversRaise(GameObject owner)
        {
            Renderer renderer = (Renderer)owner.GetComponent(typeof(Renderer));
            SkinnedMeshRenderer skin = (SkinnedMeshRenderer)owner.GetComponent(typeof(SkinnedMeshRenderer));
            MeshFilter filter = (MeshFilter)owner.GetComponent(typeof(MeshFilter));
            Mesh mesh = new Mesh();
            Assert.IsNotNull(renderer);
            Assert.IsNotNull(skin);
            Assert.IsNotNull(filter);
            TestNative.DestroyNow(owner);
            TestNative.DestroyNow(mesh);
            TestDelegate[] calls = new TestDelegate[] {
                () => { bool b = renderer.enabled; },
                () => { renderer.sortingOrder = 1; },
                () => { Material m = renderer.sharedMaterial; },
                () => renderer.Render(0),
                () => renderer.SetPropertyBlock(null),
                () => { int n = skin.bones.Length; },
                () => skin.SetBlendShapeWeight(0, 1),
                () => { Mesh m = filter.sharedMesh; },
                () => { filter.mesh = null; },
                () => { Vector3[] v = mesh.vertices; },
                () => { int c = mesh.subMeshCount; },
            };
            foreach (TestDelegate call in calls)
                Assert.Throws<NullReferenceException>(call);
        }
    }
}
