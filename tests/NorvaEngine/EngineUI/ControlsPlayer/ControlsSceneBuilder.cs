// Builds the controls scene on the overlay canvas, scaled by the scale
// adapter from a 320 x 480 design, every element anchored at the lower left:
// a button, a slider, two toggles in a set, and a masked scroll view of a
// 30-row column with a vertical scrollbar, and a text entry field typed into
// on the on-screen keyboard. Every callback is logged.
using NorvaEngine;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

public class ControlsSceneBuilder : MonoBehaviour
{
    public Font dynamicFont;
    Sprite m_Plain;
    RectTransform m_Content;
    float m_LoggedOffset = float.NaN;

    static void Log(string what) { Debug.Log("Controls: " + what); }

    void Start()
    {
        Canvas overlay = GameObject.Find("Overlay").GetComponent<Canvas>();
        CanvasScaleAdapter adapter = overlay.gameObject.AddComponent<CanvasScaleAdapter>();
        adapter.scaleMode = CanvasScaleMode.ScreenSizeRelative;
        adapter.designResolution = new Vector2(320f, 480f);
        overlay.gameObject.AddComponent<CanvasGraphicRaycaster>();
        Transform root = overlay.transform;

        GameObject events = new GameObject("EventSystem");
        events.AddComponent<EventSystem>();
        events.AddComponent<TouchOnlyInputModule>();

        Texture2D white = new Texture2D(4, 4);
        white.filterMode = FilterMode.Point;
        Color32[] whites = new Color32[16];
        for (int i = 0; i < 16; i++)
            whites[i] = new Color32(255, 255, 255, 255);
        white.SetPixels32(whites);
        white.Apply();
        m_Plain = Sprite.Create(white, new Rect(0f, 0f, 4f, 4f), new Vector2(0.5f, 0.5f), 100f);

        Button button = Box("Button", root, new Vector2(20f, 420f), new Vector2(80f, 40f), new Color32(128, 128, 128, 255)).AddComponent<Button>();
        button.clicked.AddListener(() => Log("button clicked"));

        RectTransform slider = Box("Slider", root, new Vector2(20f, 360f), new Vector2(200f, 20f), new Color32(64, 64, 64, 255)).GetComponent<RectTransform>();
        RectTransform fill = Stretch(Box("Fill", Stretch(Empty("FillArea", slider)), Vector2.zero, Vector2.zero, new Color32(0, 255, 0, 255)));
        RectTransform handle = Stretch(Box("Handle", Stretch(Empty("HandleArea", slider)), Vector2.zero, Vector2.zero, new Color32(255, 255, 255, 255)));
        handle.sizeDelta = new Vector2(20f, 0f);
        Slider control = slider.gameObject.AddComponent<Slider>();
        control.visualGraphic = handle.GetComponent<Image>();
        control.fillRect = fill;
        control.handleRect = handle;
        control.value = 0f;
        control.valueChanged.AddListener(v => Log("slider " + v.ToString("F4")));

        ToggleSet set = Empty("Toggles", root).gameObject.AddComponent<ToggleSet>();
        Toggle first = MakeToggle("First", root, new Vector2(20f, 300f), set, true);
        Toggle second = MakeToggle("Second", root, new Vector2(80f, 300f), set, false);
        first.valueChanged.AddListener(on => Log("First " + on));
        second.valueChanged.AddListener(on => Log("Second " + on));

        GameObject view = Box("View", root, new Vector2(20f, 20f), new Vector2(200f, 240f), new Color32(0, 0, 0, 255));
        view.AddComponent<Mask>();
        RectTransform content = Empty("Content", view.GetComponent<RectTransform>());
        content.anchorMin = content.anchorMax = content.pivot = new Vector2(0f, 1f);
        content.sizeDelta = new Vector2(200f, 0f);
        ColumnLayoutGroup column = content.gameObject.AddComponent<ColumnLayoutGroup>();
        column.expandChildWidth = true;
        column.expandChildHeight = false;
        ContentFitter fitter = content.gameObject.AddComponent<ContentFitter>();
        fitter.heightRule = FitRule.UsePreferred;
        for (int i = 0; i < 30; i++)
        {
            GameObject row = Box("Row" + i, content, Vector2.zero, Vector2.zero, i % 2 == 0 ? new Color32(255, 0, 0, 255) : new Color32(0, 0, 255, 255));
            row.AddComponent<LayoutOverrides>().heightPreferred = 30f;
        }
        GameObject track = Box("Track", root, new Vector2(230f, 20f), new Vector2(20f, 240f), new Color32(64, 64, 64, 255));
        RectTransform barHandle = Stretch(Box("BarHandle", track.GetComponent<RectTransform>(), Vector2.zero, Vector2.zero, new Color32(255, 255, 0, 255)));
        Scrollbar bar = track.AddComponent<Scrollbar>();
        bar.direction = ScrollbarDirection.BottomToTop;
        bar.handleRect = barHandle;
        ScrollView scroll = view.AddComponent<ScrollView>();
        scroll.content = content;
        scroll.horizontal = false;
        scroll.inertia = false;
        scroll.verticalScrollbar = bar;
        m_Content = content;

        GameObject entry = Box("Field", root, new Vector2(120f, 420f), new Vector2(180f, 40f), new Color32(0, 0, 0, 255));
        RectTransform labelRect = Stretch(Empty("FieldLabel", entry.GetComponent<RectTransform>()));
        labelRect.gameObject.AddComponent<CanvasRenderer>();
        Text label = labelRect.gameObject.AddComponent<Text>();
        label.font = dynamicFont;
        label.fontSize = 16;
        label.color = new Color32(255, 200, 101, 255);
        TextEntryField field = entry.AddComponent<TextEntryField>();
        field.textGraphic = label;
        field.onTextChanged.AddListener(t => Log("field " + t));
        field.onEndEdit.AddListener(t => Log("field end " + t));
    }

    // The content's offset whenever it changes, so that a check can place the rows.
    void LateUpdate()
    {
        if (m_Content == null || m_Content.anchoredPosition.y == m_LoggedOffset)
            return;
        m_LoggedOffset = m_Content.anchoredPosition.y;
        Log("content " + m_LoggedOffset.ToString("F4"));
    }

    Toggle MakeToggle(string name, Transform parent, Vector2 position, ToggleSet set, bool on)
    {
        GameObject box = Box(name, parent, position, new Vector2(40f, 40f), new Color32(64, 64, 64, 255));
        RectTransform mark = Box(name + "Mark", box.GetComponent<RectTransform>(), new Vector2(10f, 10f), new Vector2(20f, 20f), new Color32(255, 255, 255, 255)).GetComponent<RectTransform>();
        Toggle toggle = box.AddComponent<Toggle>();
        toggle.graphic = mark.GetComponent<Image>();
        toggle.isChecked = on;
        toggle.group = set;
        return toggle;
    }

    static RectTransform Empty(string name, Transform parent)
    {
        GameObject go = new GameObject(name);
        RectTransform rect = go.AddComponent<RectTransform>();
        rect.SetParent(parent, false);
        rect.anchorMin = rect.anchorMax = rect.pivot = Vector2.zero;
        rect.sizeDelta = Vector2.zero;
        return rect;
    }

    static RectTransform Stretch(RectTransform rect)
    {
        rect.anchorMin = Vector2.zero;
        rect.anchorMax = Vector2.one;
        rect.pivot = new Vector2(0.5f, 0.5f);
        rect.sizeDelta = Vector2.zero;
        rect.anchoredPosition = Vector2.zero;
        return rect;
    }

    static RectTransform Stretch(GameObject go) { return Stretch(go.GetComponent<RectTransform>()); }

    GameObject Box(string name, Transform parent, Vector2 position, Vector2 size, Color32 colour)
    {
        RectTransform rect = Empty(name, parent);
        rect.sizeDelta = size;
        rect.anchoredPosition = position;
        rect.gameObject.AddComponent<CanvasRenderer>();
        Image image = rect.gameObject.AddComponent<Image>();
        image.sprite = m_Plain;
        image.color = colour;
        return rect.gameObject;
    }
}
