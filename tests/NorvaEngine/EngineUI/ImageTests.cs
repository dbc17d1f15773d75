// The image's meshes read back from its canvas renderer: sliced against a
// Python table, tiled, the tile limit, fills and the radial cut.
using System;
using System.IO;
using NUnit.Framework;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class ImageTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade()
        {
            made.DestroyAll();
            Canvas.ForceUpdateCanvases();
        }

        Sprite MakeSprite(int size, Vector4 border)
        {
            Texture2D texture = made.Keep(new Texture2D(size, size));
            return made.Keep(Sprite.Create(texture, new Rect(0f, 0f, size, size), new Vector2(0.5f, 0.5f), 100f, 0, SpriteMeshType.FullRect, border));
        }

        Image MakeImage(Vector2 size, Vector2 pivot, Sprite sprite, ImageType type)
        {
            GameObject canvas = made.Keep(new GameObject("Canvas"));
            canvas.AddComponent<RectTransform>();
            canvas.AddComponent<Canvas>();
            GameObject go = made.Keep(new GameObject("Image"));
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(canvas.transform, false);
            rect.sizeDelta = size;
            rect.pivot = pivot;
            go.AddComponent<CanvasRenderer>();
            Image image = go.AddComponent<Image>();
            image.sprite = sprite;
            image.type = type;
            return image;
        }

        static UIVertex[] Built(Image image)
        {
            Canvas.ForceUpdateCanvases();
            return EngineUIHost.Vertices(image.targetRenderer);
        }

        [Test]
        public void SlicedVerticesEqualThePythonTable()
        {
            Image image = MakeImage(new Vector2(200f, 100f), new Vector2(0.5f, 0.5f), MakeSprite(64, new Vector4(8f, 12f, 16f, 4f)), ImageType.Sliced);
            UIVertex[] vertices = Built(image);
            string[] table = File.ReadAllLines(Environment.GetEnvironmentVariable("NORVA_SLICED_TABLE"));
            Assert.AreEqual(36, vertices.Length);
            Assert.AreEqual(36, table.Length);
            for (int i = 0; i < 36; i++)
            {
                string[] expected = table[i].Split(' ');
                string at = "vertex " + i;
                Assert.AreEqual(float.Parse(expected[0]), vertices[i].position.x, 1e-4f, at);
                Assert.AreEqual(float.Parse(expected[1]), vertices[i].position.y, 1e-4f, at);
                Assert.AreEqual(float.Parse(expected[2]), vertices[i].uv0.x, 1e-6f, at);
                Assert.AreEqual(float.Parse(expected[3]), vertices[i].uv0.y, 1e-6f, at);
            }
            image.fillCenter = false;
            Assert.AreEqual(32, Built(image).Length);
        }

        [Test]
        public void TiledRepeatsAtNaturalSizeAndClipsTheLastTile()
        {
            Image image = MakeImage(new Vector2(25f, 10f), Vector2.zero, MakeSprite(10, Vector4.zero), ImageType.Tiled);
            UIVertex[] v = Built(image);
            Assert.AreEqual(12, v.Length);
            float[][] ranges = { new[] { 0f, 10f }, new[] { 10f, 20f }, new[] { 20f, 25f } };
            for (int q = 0; q < 3; q++)
            {
                Assert.AreEqual(ranges[q][0], v[q * 4].position.x, 1e-4f);
                Assert.AreEqual(ranges[q][1], v[q * 4 + 2].position.x, 1e-4f);
            }
            Assert.AreEqual(0.5f, v[10].uv0.x, 1e-6f);
        }

        [Test]
        public void TheTileLimitRedividesBothAxesIntoAHundred()
        {
            Image image = MakeImage(new Vector2(1000f, 100f), Vector2.zero, MakeSprite(1, Vector4.zero), ImageType.Tiled);
            UIVertex[] v = Built(image);
            Assert.AreEqual(40000, v.Length);
            Assert.AreEqual(10f, v[2].position.x - v[0].position.x, 1e-4f);
            Assert.AreEqual(1f, v[1].position.y - v[0].position.y, 1e-4f);
        }

        [TestCase(0.0005f, 0)]
        [TestCase(0.001f, 4)]
        public void ATinyFillDrawsNothing(float amount, int expected)
        {
            Image image = MakeImage(new Vector2(100f, 100f), Vector2.zero, MakeSprite(8, Vector4.zero), ImageType.Filled);
            image.fillMethod = FillMethod.Horizontal;
            image.fillAmount = amount;
            Assert.AreEqual(expected, Built(image).Length);
        }

        [Test]
        public void Radial90AtAThirdCutsTheRightEdgeAtTanThirtyDegrees()
        {
            Image image = MakeImage(new Vector2(100f, 100f), Vector2.zero, MakeSprite(8, Vector4.zero), ImageType.Filled);
            image.fillMethod = FillMethod.Radial90;
            image.fillOrigin = (int)Radial90Origin.BottomLeft;
            image.fillClockwise = false;
            image.fillAmount = 1f / 3f;
            UIVertex[] v = Built(image);
            Assert.AreEqual(4, v.Length);
            Assert.AreEqual(new Vector3(0f, 0f, 0f), v[0].position);
            Assert.AreEqual(v[1].position, v[2].position);
            Assert.AreEqual(100f, v[2].position.x, 1e-4f);
            Assert.AreEqual(57.735f, v[2].position.y, 1e-3f);
            Assert.AreEqual(new Vector3(100f, 0f, 0f), v[3].position);
            Assert.AreEqual(0.57735f, v[2].uv0.y, 1e-5f);
        }

        [Test]
        public void SettersSanitiseAndLoadingRepairsTheOrigin()
        {
            Image image = MakeImage(new Vector2(10f, 10f), Vector2.zero, null, ImageType.Simple);
            image.fillAmount = 1.5f;
            Assert.AreEqual(1f, image.fillAmount);
            image.fillAmount = -2f;
            Assert.AreEqual(0f, image.fillAmount);
            image.fillMethod = FillMethod.Horizontal;
            image.fillOrigin = 3;
            image.OnAfterDeserialize();
            Assert.AreEqual(0, image.fillOrigin);
            Assert.AreEqual(0f, image.widthPreferred);
            Assert.AreEqual(4, Built(image).Length);
        }
    }
}
