// Vertex effects on a texture image's quad, and the texture image itself:
// vertices read back from the canvas renderer after a graphic pass.
using NUnit.Framework;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    [TestFixture]
    public class EffectTests
    {
        readonly Made made = new Made();

        [TearDown]
        public void DestroyMade()
        {
            made.DestroyAll();
            Canvas.ForceUpdateCanvases();
        }

        TextureImage MakeImage(int textureWidth, int textureHeight, Vector2 size)
        {
            GameObject canvas = made.Keep(new GameObject("Canvas"));
            canvas.AddComponent<RectTransform>();
            canvas.AddComponent<Canvas>();
            GameObject go = made.Keep(new GameObject("Image"));
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(canvas.transform, false);
            rect.sizeDelta = size;
            go.AddComponent<CanvasRenderer>();
            TextureImage image = go.AddComponent<TextureImage>();
            image.texture = made.Keep(new Texture2D(textureWidth, textureHeight));
            return image;
        }

        static UIVertex[] Built(Graphic graphic)
        {
            Canvas.ForceUpdateCanvases();
            return EngineUIHost.Vertices(graphic.targetRenderer);
        }

        static void ExpectBlock(UIVertex[] vertices, int block, UIVertex[] quad, float dx, float dy, byte alpha)
        {
            for (int i = 0; i < 4; i++)
            {
                UIVertex v = vertices[block * 4 + i];
                Assert.AreEqual(quad[i].position + new Vector3(dx, dy, 0f), v.position, "block " + block);
                Assert.AreEqual(alpha, v.color.a, "block " + block);
            }
        }

        [Test]
        public void ADropShadowGoesUnderTheQuad()
        {
            TextureImage image = MakeImage(64, 64, new Vector2(100f, 100f));
            UIVertex[] quad = Built(image);
            image.gameObject.AddComponent<DropShadowEffect>().shadowOffset = new Vector2(3f, -2f);
            UIVertex[] vertices = Built(image);
            Assert.AreEqual(8, vertices.Length);
            // The default colour's half alpha truncates to 127 as 8 bits.
            ExpectBlock(vertices, 0, quad, 3f, -2f, 127);
            Assert.AreEqual(new Color32(0, 0, 0, 127), vertices[0].color);
            ExpectBlock(vertices, 1, quad, 0f, 0f, 255);
        }

        [Test]
        public void AnOutlineIsFourShadowsThenTheQuad()
        {
            TextureImage image = MakeImage(64, 64, new Vector2(100f, 100f));
            UIVertex[] quad = Built(image);
            image.gameObject.AddComponent<OutlineEffect>().shadowOffset = new Vector2(2f, 1f);
            UIVertex[] vertices = Built(image);
            Assert.AreEqual(20, vertices.Length);
            ExpectBlock(vertices, 0, quad, 2f, 1f, 127);
            ExpectBlock(vertices, 1, quad, 2f, -1f, 127);
            ExpectBlock(vertices, 2, quad, -2f, 1f, 127);
            ExpectBlock(vertices, 3, quad, -2f, -1f, 127);
            ExpectBlock(vertices, 4, quad, 0f, 0f, 255);
        }

        // Shadow alpha x graphic alpha / 255 in whole numbers.
        [TestCase(0.5f, 1f, true, 127)]
        [TestCase(0.5f, 0f, true, 0)]
        [TestCase(0.5f, 0f, false, 127)]
        [TestCase(0.8f, 0.5f, true, 203 * 127 / 255)]
        public void TheShadowTakesTheGraphicsAlpha(float shadowAlpha, float graphicAlpha, bool scale, int expected)
        {
            TextureImage image = MakeImage(64, 64, new Vector2(100f, 100f));
            image.color = new Color(1f, 1f, 1f, graphicAlpha);
            DropShadowEffect shadow = image.gameObject.AddComponent<DropShadowEffect>();
            shadow.shadowColor = new Color(0f, 0f, 0f, shadowAlpha);
            shadow.scaleByGraphicAlpha = scale;
            Assert.AreEqual(expected, Built(image)[0].color.a);
        }

        [Test]
        public void SettersClampTheOffsetAndAColourAlwaysRebuilds()
        {
            TextureImage image = MakeImage(64, 64, new Vector2(100f, 100f));
            DropShadowEffect shadow = image.gameObject.AddComponent<DropShadowEffect>();
            Canvas.ForceUpdateCanvases();
            int marks = 0;
            image.AddVerticesDirtyCallback(() => marks++);
            shadow.shadowOffset = new Vector2(1000f, -1000f);
            Assert.AreEqual(new Vector2(600f, -600f), shadow.shadowOffset);
            Assert.AreEqual(1, marks);
            shadow.shadowOffset = new Vector2(700f, -700f);
            Assert.AreEqual(1, marks);
            shadow.shadowColor = shadow.shadowColor;
            Assert.AreEqual(2, marks);
            shadow.enabled = false;
            Assert.AreEqual(3, marks);
            Assert.AreEqual(4, Built(image).Length);
        }

        [Test]
        public void PositionsGoToTheSecondCoordinates()
        {
            TextureImage image = MakeImage(64, 64, new Vector2(100f, 60f));
            image.gameObject.AddComponent<PositionToUv1Effect>();
            UIVertex[] vertices = Built(image);
            Assert.AreEqual(4, vertices.Length);
            foreach (UIVertex v in vertices)
                Assert.AreEqual(new Vector2(v.position.x, v.position.y), v.uv1);
            Assert.AreEqual(new Vector2(-50f, 30f), vertices[1].uv1);
        }

        [TestCase(64, 32, 0.5f, 32f, 32f)]
        [TestCase(5, 8, 0.5f, 2f, 8f)]
        [TestCase(7, 8, 0.5f, 4f, 8f)]
        public void NativeSizeIsTheSelectedTexels(int width, int height, float uvWidth, float expectedWidth, float expectedHeight)
        {
            TextureImage image = MakeImage(width, height, new Vector2(10f, 10f));
            image.uvArea = new Rect(0f, 0f, uvWidth, 1f);
            image.ResizeToNative();
            Assert.AreEqual(new Vector2(expectedWidth, expectedHeight), image.ownRect.rect.size);
        }

        [Test]
        public void AnOddTextureGivesUpHalfATexelOnTheRight()
        {
            TextureImage image = MakeImage(63, 64, new Vector2(100f, 100f));
            UIVertex[] vertices = Built(image);
            Assert.AreEqual(new Vector3(-50f, -50f, 0f), vertices[0].position);
            Assert.AreEqual(new Vector3(48.4375f, 50f, 0f), vertices[2].position);
        }

        [Test]
        public void TheUvAreaSelectsAndAnEmptyOneDrawsNothing()
        {
            TextureImage image = MakeImage(64, 64, new Vector2(100f, 100f));
            image.uvArea = new Rect(0.25f, 0f, 0.5f, 1f);
            UIVertex[] vertices = Built(image);
            Assert.AreEqual(0.25f, vertices[0].uv0.x);
            Assert.AreEqual(0.75f, vertices[2].uv0.x);
            int marks = 0;
            image.AddVerticesDirtyCallback(() => marks++);
            image.uvArea = new Rect(0.25f, 0f, 0.5f, 1f);
            Assert.AreEqual(0, marks);
            image.uvArea = new Rect(0f, 0f, 0.001f, 1f);
            Assert.AreEqual(0, Built(image).Length);
        }
    }
}
