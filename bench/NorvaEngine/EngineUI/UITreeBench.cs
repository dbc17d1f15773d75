// The benchmark level's UI: on the overlay canvas a column of 50 rows, each
// a row group of five sliced images and four DejaVu Sans 16 texts (500
// elements), one text changed a frame so that the layout, the rebuild and the
// draw run every frame. It times its frames from one Update to the next after
// the first ten and prints the median of 60 in microseconds.
using System.Collections.Generic;
using NorvaEngine;
using NorvaEngine.UI;

public class UITreeBench : MonoBehaviour
{
    const int Rows = 50, ImagesPerRow = 5, TextsPerRow = 4;
    public Font dynamicFont;
    readonly List<Text> m_Texts = new List<Text>();
    readonly BenchFrameTimer m_Timer = new BenchFrameTimer("UITreeBench");

    void Start()
    {
        Canvas overlay = GameObject.Find("Overlay").GetComponent<Canvas>();
        Texture2D framed = new Texture2D(16, 16);
        Color32[] texels = new Color32[256];
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                texels[y * 16 + x] = x < 4 || x >= 12 || y < 4 || y >= 12 ? new Color32(200, 200, 200, 255) : new Color32(60, 60, 90, 255);
        framed.SetPixels32(texels);
        framed.Apply();
        Sprite frame = Sprite.Create(framed, new Rect(0f, 0f, 16f, 16f), new Vector2(0.5f, 0.5f), 100f, 0, SpriteMeshType.FullRect, new Vector4(4f, 4f, 4f, 4f));

        RectTransform column = Node("Column", overlay.transform);
        column.anchorMin = Vector2.zero;
        column.anchorMax = Vector2.one;
        column.sizeDelta = Vector2.zero;
        ColumnLayoutGroup columnGroup = column.gameObject.AddComponent<ColumnLayoutGroup>();
        columnGroup.expandChildWidth = true;
        columnGroup.expandChildHeight = false;
        for (int r = 0; r < Rows; r++)
        {
            RectTransform row = Node("Row" + r, column);
            RowLayoutGroup rowGroup = row.gameObject.AddComponent<RowLayoutGroup>();
            rowGroup.expandChildWidth = false;
            rowGroup.expandChildHeight = true;
            row.gameObject.AddComponent<LayoutOverrides>().heightPreferred = 19f;
            for (int i = 0; i < ImagesPerRow + TextsPerRow; i++)
            {
                RectTransform cell = Node("Cell" + i, row);
                cell.gameObject.AddComponent<CanvasRenderer>();
                LayoutOverrides size = cell.gameObject.AddComponent<LayoutOverrides>();
                if (i % 2 == 0)
                {
                    Image image = cell.gameObject.AddComponent<Image>();
                    image.sprite = frame;
                    image.type = ImageType.Sliced;
                    size.widthPreferred = 40f;
                }
                else
                {
                    Text text = cell.gameObject.AddComponent<Text>();
                    text.font = dynamicFont;
                    text.fontSize = 16;
                    text.color = Color.white;
                    text.text = "Text " + r + "." + i;
                    size.widthPreferred = 100f;
                    m_Texts.Add(text);
                }
            }
        }
    }

    static RectTransform Node(string name, Transform parent)
    {
        GameObject go = new GameObject(name);
        RectTransform rect = go.AddComponent<RectTransform>();
        rect.SetParent(parent, false);
        return rect;
    }

    void Update()
    {
        int frame = m_Timer.Tick();
        if (m_Texts.Count > 0)
            m_Texts[frame % m_Texts.Count].text = "Text " + frame;
    }
}
