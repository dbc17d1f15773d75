// Fonts and the screen GUI as scripts use them inside the engine: a dynamic
// font's texture-rebuilt callback, the GUI text, GUI texture and GUI element
// members, and textures drawn into screen rectangles.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class TextScenarios
    {
        // The font the test program made: dynamic, DejaVu Sans at 16, with a
        // 256 x 256 texture that these characters at 64 pixels overflow.
        public static void ARebuildCallsTheCallbackOnce(Font font)
        {
            int calls = 0;
            font.textureRebuiltCallback = delegate { ++calls; };
            font.RequestCharactersInTexture("ab", 16);
            Assert.AreEqual(0, calls, "characters that fit rebuild nothing");
            string many = "";
            for (char c = 'A'; c <= 'z'; ++c)
                many += c;
            font.RequestCharactersInTexture(many, 64);
            Assert.AreEqual(1, calls, "one request that grows the texture calls back once");
            CharacterInfo info;
            Assert.IsTrue(font.GetCharacterInfo('Q', out info, 64));
            font.textureRebuiltCallback = null;
        }

        public static void GUITextMembersStoreWhatIsSet()
        {
            GameObject go = new GameObject("Label");
            GUIText text = go.AddComponent<GUIText>();
            Assert.AreEqual("", text.text);
            Assert.AreEqual(TextAnchor.UpperLeft, text.anchor);
            Assert.AreEqual(4f, text.tabSize);
            Assert.AreEqual(new Color(1, 1, 1, 1), text.color);
            text.text = "Hello, world";
            text.anchor = TextAnchor.MiddleCenter;
            text.alignment = TextAlignment.Right;
            text.lineSpacing = 1.5f;
            text.fontSize = 20;
            text.fontStyle = FontStyle.Bold;
            text.richText = false;
            text.pixelOffset = new Vector2(3, -2);
            text.color = new Color(1f, 0.5f, 2f, -1f);
            Assert.AreEqual("Hello, world", text.text);
            Assert.AreEqual(TextAnchor.MiddleCenter, text.anchor);
            Assert.AreEqual(TextAlignment.Right, text.alignment);
            Assert.AreEqual(1.5f, text.lineSpacing);
            Assert.AreEqual(20, text.fontSize);
            Assert.AreEqual(FontStyle.Bold, text.fontStyle);
            Assert.IsFalse(text.richText);
            Assert.AreEqual(new Vector2(3, -2), text.pixelOffset);
            // Stored as bytes: clamped, and 0.5 becomes 128 / 255.
            Assert.AreEqual(new Color(1f, 128f / 255f, 1f, 0f), text.color);
            // Without a font of its own it answers the builtin default font, if any.
            Font font = text.font;
            Assert.IsTrue(font == null || font.name == "Arial.ttf");
            Object.DestroyImmediate(go);
        }

        public static void GUITextureMembersStoreWhatIsSet()
        {
            GameObject go = new GameObject("Picture");
            GUITexture picture = go.AddComponent<GUITexture>();
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 0.5f), picture.color);
            Assert.IsNull(picture.texture);
            picture.pixelInset = new Rect(-32, -32, 64, 64);
            Assert.AreEqual(new Rect(-32, -32, 64, 64), picture.pixelInset);
            picture.border = new RectOffset(1, 2, 3, 4);
            RectOffset border = picture.border;
            Assert.AreEqual(1, border.left);
            Assert.AreEqual(2, border.right);
            Assert.AreEqual(3, border.top);
            Assert.AreEqual(4, border.bottom);
            // A copy: changing it leaves the element alone.
            border.left = 9;
            Assert.AreEqual(1, picture.border.left);
            picture.border = null;
            Assert.AreEqual(2, picture.border.right);
            Texture2D texture = new Texture2D(4, 4);
            picture.texture = texture;
            Assert.AreEqual(texture, picture.texture);
            picture.color = new Color(1, 0, 0, 1);
            Assert.AreEqual(new Color(1, 0, 0, 1), picture.color);
            // Without a camera the rectangle is placed in the whole window (1024 x 768 here).
            go.transform.position = new Vector3(0.5f, 0.5f, 0);
            go.transform.localScale = new Vector3(0, 0, 1);
            Assert.AreEqual(new Rect(480, 352, 64, 64), picture.GetScreenRect());
            Assert.IsTrue(picture.HitTest(new Vector3(480, 352, 0)));
            Assert.IsFalse(picture.HitTest(new Vector3(544, 352, 0)));
            Object.DestroyImmediate(go);
            Object.DestroyImmediate(texture);
        }
    
        // The test program reads the quad from the device's streaming buffer.
        public static void DrawTextureWithSourceAndColour()
        {
            Texture2D texture = new Texture2D(64, 32);
            Material mat = new Material("Shader \"Plain\" { SubShader { Pass { } } }");
            Graphics.DrawTexture(new Rect(10.4f, 20.6f, 30, 40), texture, new Rect(0.25f, 0, 0.5f, 1), 0, 0, 0, 0, new Color(2, -1, 0.5f, 1), mat);
            Object.DestroyImmediate(mat);
            Object.DestroyImmediate(texture);
        }

        public static void DrawTextureWithDefaults()
        {
            Texture2D texture = new Texture2D(64, 32);
            Material mat = new Material("Shader \"Plain\" { SubShader { Pass { } } }");
            Graphics.DrawTexture(new Rect(0, 0, 16, 8), texture, mat);
            Object.DestroyImmediate(mat);
            Object.DestroyImmediate(texture);
        }

        public static void DrawTextureWithoutTexture()
        {
            Graphics.DrawTexture(new Rect(0, 0, 16, 8), null);
        }
    }
}
