// Renderers from scripts: slot 0 replaced without losing the other slots, the
// mesh renderer's own class, and the skinned renderer's constant member.
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class RendererApiTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade() { made.DestroyAll(); }

        Material NewMaterial(string name)
        {
            return made.Keep(new Material("Shader \"Test/" + name + "\" { SubShader { Pass { Color (1, 1, 1, 1) } } }"));
        }

        // Slot counts before, then what setting slot 0 leaves: 0 and 1 become 1, more stay.
        [TestCase(0, 1)]
        [TestCase(1, 1)]
        [TestCase(2, 2)]
        [TestCase(3, 3)]
        public void SharedMaterialReplacesSlotZeroOnly(int slots, int after)
        {
            GameObject go = made.Keep(new GameObject("Drawn", typeof(MeshFilter), typeof(MeshRenderer)));
            Renderer renderer = go.renderer;
            Material[] before = new Material[slots];
            for (int i = 0; i < slots; i++)
                before[i] = NewMaterial("Slot" + i);
            renderer.sharedMaterials = before;
            Material replacement = NewMaterial("Replacement");
            renderer.sharedMaterial = replacement;
            Material[] read = renderer.sharedMaterials;
            Assert.AreEqual(after, read.Length);
            Assert.AreSame(replacement, read[0]);
            for (int i = 1; i < after; i++)
                Assert.AreSame(before[i], read[i]);
        }

        [Test]
        public void MeshRenderersHaveTheirOwnClass()
        {
            GameObject go = made.Keep(new GameObject("Drawn"));
            MeshRenderer added = go.AddComponent<MeshRenderer>();
            Assert.IsNotNull(added);
            Assert.AreSame(added, go.renderer);
            Assert.AreSame(added, go.GetComponent<Renderer>());
            Assert.AreSame(added, go.GetComponent("MeshRenderer"));
            Assert.IsInstanceOf<MeshRenderer>(go.GetComponent(typeof(Renderer)));
            Assert.IsFalse(added.isPartOfStaticBatch);
        }

        [Test]
        public void SkinnedRenderersAlwaysSkinNormals()
        {
            GameObject go = made.Keep(new GameObject("Skinned", typeof(SkinnedMeshRenderer)));
            SkinnedMeshRenderer skin = go.GetComponent<SkinnedMeshRenderer>();
            skin.alwaysSkinsNormals = false;
            Assert.IsTrue(skin.alwaysSkinsNormals);
            Bounds bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 4, 6));
            skin.localBounds = bounds;
            Assert.AreEqual(bounds, skin.localBounds);
        }
    }
}
