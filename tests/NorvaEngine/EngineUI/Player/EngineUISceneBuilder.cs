// Builds the engine UI scene on the overlay canvas (scale factor 2, 320 x 480
// units, every element anchored at the lower left): a sliced image, a Radial90
// image at a third, a DejaVu Sans 16 text and a mask with a child past it, an
// event system with the touch module, and the handlers on the image and text;
// two texture images, one with a drop shadow and one with an outline.
using NorvaEngine;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

public class EngineUISceneBuilder : MonoBehaviour
{
    public Font dynamicFont;

    void Start()
    {
        Canvas overlay = GameObject.Find("Overlay").GetComponent<Canvas>();
        overlay.scaleFactor = 2f;
        overlay.gameObject.AddComponent<CanvasGraphicRaycaster>();
        Transform root = overlay.transform;

        GameObject events = new GameObject("EventSystem");
        events.AddComponent<EventSystem>();
        events.AddComponent<TouchOnlyInputModule>();

        // 16 x 16 texels: a white border 4 texels wide round a grey centre.
        Texture2D framed = new Texture2D(16, 16);
        framed.filterMode = FilterMode.Point;
        Color32[] texels = new Color32[256];
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                texels[y * 16 + x] = x < 4 || x >= 12 || y < 4 || y >= 12 ? new Color32(255, 255, 255, 255) : new Color32(128, 128, 128, 255);
        framed.SetPixels32(texels);
        framed.Apply();
        Sprite frame = Sprite.Create(framed, new Rect(0f, 0f, 16f, 16f), new Vector2(0.5f, 0.5f), 100f, 0, SpriteMeshType.FullRect, new Vector4(4f, 4f, 4f, 4f));
        Texture2D white = new Texture2D(4, 4);
        white.filterMode = FilterMode.Point;
        Color32[] whites = new Color32[16];
        for (int i = 0; i < 16; i++)
            whites[i] = new Color32(255, 255, 255, 255);
        white.SetPixels32(whites);
        white.Apply();
        Sprite plain = Sprite.Create(white, new Rect(0f, 0f, 4f, 4f), new Vector2(0.5f, 0.5f), 100f);

        Image sliced = Element("Sliced", root, new Vector2(40f, 380f), new Vector2(100f, 60f)).AddComponent<Image>();
        sliced.sprite = frame;
        sliced.type = ImageType.Sliced;
        sliced.gameObject.AddComponent<TapLogger>();

        Image radial = Element("Radial", root, new Vector2(40f, 200f), new Vector2(120f, 120f)).AddComponent<Image>();
        radial.sprite = plain;
        radial.color = new Color(0f, 1f, 0f, 1f);
        radial.type = ImageType.Filled;
        radial.fillMethod = FillMethod.Radial90;
        radial.fillOrigin = (int)Radial90Origin.BottomLeft;
        radial.fillClockwise = false;
        radial.fillAmount = 1f / 3f;

        Text label = Element("Label", root, new Vector2(20f, 80f), new Vector2(140f, 40f)).AddComponent<Text>();
        label.font = dynamicFont;
        label.fontSize = 16;
        label.color = new Color32(255, 200, 101, 255);
        label.text = "Tap";
        label.gameObject.AddComponent<TapLogger>();

        Image mask = Element("Mask", root, new Vector2(200f, 40f), new Vector2(80f, 80f)).AddComponent<Image>();
        mask.sprite = plain;
        mask.color = new Color32(64, 64, 64, 255);
        mask.gameObject.AddComponent<Mask>();
        Image clipped = Element("Clipped", mask.transform, new Vector2(40f, 40f), new Vector2(80f, 80f)).AddComponent<Image>();
        clipped.sprite = plain;
        clipped.color = new Color(1f, 0f, 0f, 1f);

        // A red | green texture showing its right half, over a half-transparent
        // yellow drop shadow; and a blue quad in a magenta outline.
        Texture2D halves = new Texture2D(4, 2);
        halves.filterMode = FilterMode.Point;
        Color32[] halfTexels = new Color32[8];
        for (int i = 0; i < 8; i++)
            halfTexels[i] = i % 4 < 2 ? new Color32(255, 0, 0, 255) : new Color32(0, 255, 0, 255);
        halves.SetPixels32(halfTexels);
        halves.Apply();
        TextureImage shadowed = Element("Shadowed", root, new Vector2(190f, 380f), new Vector2(50f, 50f)).AddComponent<TextureImage>();
        shadowed.texture = halves;
        shadowed.uvArea = new Rect(0.5f, 0f, 0.5f, 1f);
        DropShadowEffect shadow = shadowed.gameObject.AddComponent<DropShadowEffect>();
        shadow.shadowColor = new Color(1f, 1f, 0f, 0.5f);
        shadow.shadowOffset = new Vector2(6f, -6f);

        TextureImage outlined = Element("Outlined", root, new Vector2(190f, 220f), new Vector2(60f, 60f)).AddComponent<TextureImage>();
        outlined.texture = white;
        outlined.color = new Color(0f, 0f, 1f, 1f);
        OutlineEffect outline = outlined.gameObject.AddComponent<OutlineEffect>();
        outline.shadowColor = new Color(1f, 0f, 1f, 1f);
        outline.shadowOffset = new Vector2(4f, 4f);
    }

    static GameObject Element(string name, Transform parent, Vector2 position, Vector2 size)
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
        return go;
    }
}
