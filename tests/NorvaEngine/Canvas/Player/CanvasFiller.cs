// Fills the level's canvases from a script: on the overlay canvas (scale factor
// 2) a 2 x 2 texel image, a label laid out by TextGenerator at the screen's
// pixel size, and a mask whose red child reaches past it; on the world canvas a
// green quad over its whole rectangle.
using System.Collections.Generic;
using NorvaEngine;

public class CanvasFiller : MonoBehaviour
{
    const float kScale = 2f;

    void Start()
    {
        Canvas overlay = GameObject.Find("Overlay").GetComponent<Canvas>();
        overlay.scaleFactor = kScale;
        Transform root = overlay.transform;

        Texture2D texels = new Texture2D(2, 2);
        texels.filterMode = FilterMode.Point;
        texels.SetPixels32(new Color32[] { new Color32(255, 0, 0, 255), new Color32(0, 255, 0, 255), new Color32(0, 0, 255, 255), new Color32(255, 255, 255, 255) });
        texels.Apply();
        Texture2D white = new Texture2D(1, 1);
        white.SetPixels32(new Color32[] { new Color32(255, 255, 255, 255) });
        white.Apply();

        // Anchored at the lower left, pivot (0.25, 0.5): the rectangle 40..120 x 330..390.
        CanvasRenderer image = Element("Image", root, new Vector2(0f, 0f), new Vector2(60f, 360f), new Vector2(80f, 60f), new Vector2(0.25f, 0.5f));
        image.SetMaterial(Canvas.GetDefaultCanvasMaterial(), texels);
        image.SetVertices(Quad(image.GetComponent<RectTransform>().rect, new Color32(255, 255, 255, 255)));

        // Anchored at the top left: pivot at (20, 440) in canvas units.
        CanvasRenderer label = Element("Label", root, new Vector2(0f, 1f), new Vector2(20f, -40f), new Vector2(200f, 40f), new Vector2(0f, 1f));
        Font font = Resources.GetBuiltinResource<Font>("Arial.ttf");
        TextGenerationSettings settings = new TextGenerationSettings();
        settings.font = font;
        settings.fontSize = 32;
        settings.color = new Color32(255, 200, 101, 255);
        settings.lineSpacing = 1f;
        settings.textAnchor = TextAnchor.UpperLeft;
        settings.generationExtents = new Vector2(400f, 80f);
        settings.pivot = new Vector2(0f, 1f);
        settings.horizontalOverflow = 1;
        settings.verticalOverflow = 1;
        TextGenerator generator = new TextGenerator();
        generator.Populate("Canvas", settings);
        List<UIVertex> glyphs = new List<UIVertex>(generator.verts);
        // Laid out in screen pixels, drawn in canvas units: whole pixels after the scale.
        for (int i = 0; i < glyphs.Count; i++)
        {
            UIVertex v = glyphs[i];
            v.position = new Vector3(Mathf.Round(v.position.x) / kScale, Mathf.Round(v.position.y) / kScale, 0f);
            glyphs[i] = v;
        }
        label.SetMaterial(Canvas.GetDefaultCanvasTextMaterial(), font.material.mainTexture);
        label.SetVertices(glyphs);

        // The mask covers 200..280 x 100..180; its child 240..320 x 140..220 reaches past it.
        CanvasRenderer mask = Element("Mask", root, Vector2.zero, new Vector2(240f, 140f), new Vector2(80f, 80f), new Vector2(0.5f, 0.5f));
        mask.SetMaterial(Canvas.GetDefaultCanvasMaterial(), white);
        mask.SetVertices(Quad(mask.GetComponent<RectTransform>().rect, new Color32(64, 64, 64, 255)));
        mask.isMask = true;
        CanvasRenderer child = Element("Clipped", mask.transform, new Vector2(0.5f, 0.5f), new Vector2(40f, 40f), new Vector2(80f, 80f), new Vector2(0.5f, 0.5f));
        Material clipped = new Material(Canvas.GetDefaultCanvasMaterial());
        clipped.SetFloat("_Stencil", 1f);
        clipped.SetFloat("_StencilComp", 3f);
        clipped.SetFloat("_StencilReadMask", 1f);
        child.SetMaterial(clipped, white);
        child.SetVertices(Quad(child.GetComponent<RectTransform>().rect, new Color32(255, 0, 0, 255)));

        Transform world = GameObject.Find("World").transform;
        CanvasRenderer quad = Element("Quad", world, Vector2.zero, Vector2.zero, Vector2.zero, new Vector2(0.5f, 0.5f));
        RectTransform quadRect = quad.GetComponent<RectTransform>();
        quadRect.anchorMax = Vector2.one;
        quad.SetMaterial(Canvas.GetDefaultCanvasMaterial(), white);
        quad.SetVertices(Quad(quadRect.rect, new Color32(0, 255, 0, 255)));
    }

    static CanvasRenderer Element(string name, Transform parent, Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivot)
    {
        GameObject go = new GameObject(name);
        RectTransform rect = go.AddComponent<RectTransform>();
        rect.SetParent(parent, false);
        rect.anchorMin = anchor;
        rect.anchorMax = anchor;
        rect.pivot = pivot;
        rect.sizeDelta = size;
        rect.anchoredPosition = position;
        return go.AddComponent<CanvasRenderer>();
    }

    static List<UIVertex> Quad(Rect r, Color32 color)
    {
        List<UIVertex> quad = new List<UIVertex>();
        Vector3[] corners = { new Vector3(r.xMin, r.yMin, 0f), new Vector3(r.xMin, r.yMax, 0f), new Vector3(r.xMax, r.yMax, 0f), new Vector3(r.xMax, r.yMin, 0f) };
        Vector2[] uvs = { new Vector2(0f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f), new Vector2(1f, 0f) };
        for (int i = 0; i < 4; i++)
        {
            UIVertex v = UIVertex.simpleVert;
            v.position = corners[i];
            v.color = color;
            v.uv0 = uvs[i];
            quad.Add(v);
        }
        return quad;
    }
}
