// The benchmark level's GUI: a GUILayout window of 50 rows, each a label and
// a button (100 controls) in DejaVu Sans 16, one label's text changed a
// frame. It times its frames from one Update to the next after the first ten
// and prints the median of 60 in microseconds.
using NorvaEngine;

public class GUILayoutBench : MonoBehaviour
{
    const int Rows = 50;
    public Font skinFont;
    GUISkin m_Skin;
    readonly string[] m_Labels = new string[Rows];
    readonly string[] m_Buttons = new string[Rows];
    readonly BenchFrameTimer m_Timer = new BenchFrameTimer("GUILayoutBench");

    void Start()
    {
        for (int i = 0; i < Rows; ++i)
        {
            m_Labels[i] = "Label " + i;
            m_Buttons[i] = "Button " + i;
        }
    }

    void Update()
    {
        int frame = m_Timer.Tick();
        m_Labels[frame % Rows] = "Label " + frame;
    }

    GUISkin BuildSkin()
    {
        GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
        skin.font = skinFont;
        Texture2D solid = new Texture2D(1, 1);
        solid.SetPixel(0, 0, new Color(0.2f, 0.2f, 0.3f, 1));
        solid.Apply();
        foreach (GUIStyle style in new[] { skin.label, skin.button })
        {
            style.fixedHeight = 18;
            style.normal.textColor = Color.white;
        }
        skin.button.normal.background = solid;
        skin.button.margin.left = 4;
        return skin;
    }

    void OnGUI()
    {
        if (m_Skin == null)
            m_Skin = BuildSkin();
        GUI.skin = m_Skin;
        GUILayout.Window(1, new Rect(0, 0, 640, 960), DrawWindow, "");
    }

    void DrawWindow(int id)
    {
        for (int i = 0; i < Rows; ++i)
        {
            GUILayout.BeginHorizontal();
            GUILayout.Label(m_Labels[i]);
            GUILayout.Button(m_Buttons[i]);
            GUILayout.EndHorizontal();
        }
    }
}
