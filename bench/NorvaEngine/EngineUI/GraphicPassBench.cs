// The two sides of the graphic pass benchmark on one overlay canvas of 500
// sliced images and 100 texts: the UI module's rebuild (every colour set, then
// the canvases' will-render step) and a plain loop that writes the same
// vertices, with the same text generator calls, to the same canvas renderers.
using System.Collections.Generic;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    public static class GraphicPassBench
    {
        const int kImages = 500;
        const int kTexts = 100;

        static readonly List<Image> s_Images = new List<Image>();
        static readonly List<Text> s_Texts = new List<Text>();
        static readonly List<TextGenerator> s_Generators = new List<TextGenerator>();
        static readonly List<UIVertex> s_Vertices = new List<UIVertex>(300);
        static int s_Frame;

        static RectTransform Element(string name, Transform parent, Vector2 position, Vector2 size)
        {
            GameObject go = new GameObject(name);
            RectTransform rect = go.AddComponent<RectTransform>();
            rect.SetParent(parent, false);
            rect.anchorMin = Vector2.zero;
            rect.anchorMax = Vector2.zero;
            rect.pivot = Vector2.zero;
            rect.sizeDelta = size;
            rect.anchoredPosition = position;
            go.AddComponent<CanvasRenderer>();
            return rect;
        }

        public static int Setup(int unused)
        {
            GameObject root = new GameObject("Canvas");
            root.AddComponent<RectTransform>();
            root.AddComponent<Canvas>().scaleFactor = 2f;
            Texture2D texture = new Texture2D(16, 16);
            Sprite sprite = Sprite.Create(texture, new Rect(0f, 0f, 16f, 16f), new Vector2(0.5f, 0.5f), 100f, 0, SpriteMeshType.FullRect, new Vector4(4f, 4f, 4f, 4f));
            Font font = EngineUIHost.DynamicFont();
            for (int i = 0; i < kImages; i++)
            {
                Image image = Element("Image" + i, root.transform, new Vector2(i % 20 * 16f, i / 20 * 18f), new Vector2(14f + i % 5, 16f)).gameObject.AddComponent<Image>();
                image.sprite = sprite;
                image.type = ImageType.Sliced;
                s_Images.Add(image);
            }
            for (int i = 0; i < kTexts; i++)
            {
                Text text = Element("Text" + i, root.transform, new Vector2(i % 4 * 80f, i / 4 * 19f), new Vector2(80f, 20f)).gameObject.AddComponent<Text>();
                text.font = font;
                text.fontSize = 14;
                text.text = "Label " + i;
                s_Texts.Add(text);
                s_Generators.Add(new TextGenerator());
            }
            Canvas.ForceUpdateCanvases();
            return 0;
        }

        static Color FrameColor() { s_Frame++; return new Color((s_Frame & 255) / 255f, 0.5f, 0.25f, 1f); }

        // The module's side: every colour changed, then one rebuild.
        public static int GraphicPass(int frames)
        {
            for (int f = 0; f < frames; f++)
            {
                Color c = FrameColor();
                for (int i = 0; i < s_Images.Count; i++)
                    s_Images[i].color = c;
                for (int i = 0; i < s_Texts.Count; i++)
                    s_Texts[i].color = c;
                Canvas.ForceUpdateCanvases();
            }
            return frames;
        }

        static void AddQuad(UIVertex v, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
        {
            v.position = new Vector3(x0, y0, 0f); v.uv0 = new Vector2(u0, v0); s_Vertices.Add(v);
            v.position = new Vector3(x0, y1, 0f); v.uv0 = new Vector2(u0, v1); s_Vertices.Add(v);
            v.position = new Vector3(x1, y1, 0f); v.uv0 = new Vector2(u1, v1); s_Vertices.Add(v);
            v.position = new Vector3(x1, y0, 0f); v.uv0 = new Vector2(u1, v0); s_Vertices.Add(v);
        }

        // The anchor: the same nine quads per image and the same generator work per text, written directly.
        public static int PlainLoop(int frames)
        {
            for (int f = 0; f < frames; f++)
            {
                Color c = FrameColor();
                UIVertex template = UIVertex.simpleVert;
                template.color = c;
                for (int i = 0; i < s_Images.Count; i++)
                {
                    Rect r = s_Images[i].ownRect.rect;
                    float[] xs = { r.x, r.x + 4f, r.xMax - 4f, r.xMax };
                    float[] ys = { r.y, r.y + 4f, r.yMax - 4f, r.yMax };
                    float[] us = { 0f, 0.25f, 0.75f, 1f };
                    s_Vertices.Clear();
                    for (int x = 0; x < 3; x++)
                        for (int y = 0; y < 3; y++)
                            AddQuad(template, xs[x], ys[y], xs[x + 1], ys[y + 1], us[x], us[y], us[x + 1], us[y + 1]);
                    s_Images[i].targetRenderer.SetVertices(s_Vertices);
                }
                for (int i = 0; i < s_Texts.Count; i++)
                {
                    Text text = s_Texts[i];
                    TextGenerationSettings settings = text.BuildGenerationSettings(text.ownRect.rect.size);
                    settings.color = c;
                    TextGenerator generator = s_Generators[i];
                    generator.Populate(text.text, settings);
                    IList<UIVertex> glyphs = generator.verts;
                    s_Vertices.Clear();
                    for (int k = 0; k < glyphs.Count; k++)
                    {
                        UIVertex v = glyphs[k];
                        v.position *= 0.5f;
                        s_Vertices.Add(v);
                    }
                    text.targetRenderer.SetVertices(s_Vertices);
                }
            }
            return frames;
        }
    }
}
