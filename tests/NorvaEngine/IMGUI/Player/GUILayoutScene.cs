// The player level's GUI: a settings window laid out with GUILayout, holding
// a label, a text field and a button, in a skin of solid backgrounds, fixed
// heights and DejaVu Sans 16. It logs the field's text whenever it changes
// and each press of the button.
using NorvaEngine;

public class GUILayoutScene : MonoBehaviour
{
    const string Prefix = "GUILayoutScene: ";
    public Font skinFont;
    GUISkin m_Skin;
    string m_Text = "";

    static Texture2D Solid(int r, int g, int b)
    {
        Texture2D t = new Texture2D(1, 1);
        t.SetPixel(0, 0, new Color(r / 255f, g / 255f, b / 255f, 1));
        t.Apply();
        return t;
    }

    static void Control(GUIStyle style, float height, Texture2D background)
    {
        style.margin.left = style.margin.right = style.margin.top = style.margin.bottom = 4;
        style.padding.left = style.padding.right = style.padding.top = style.padding.bottom = 4;
        style.fixedHeight = height;
        style.normal.background = background;
        style.normal.textColor = Color.white;
    }

    GUISkin BuildSkin()
    {
        GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
        skin.font = skinFont;
        GUIStyle window = skin.window;
        window.padding.left = window.padding.right = window.padding.bottom = 8;
        window.padding.top = 24;
        // The focused window shows its on look.
        window.normal.background = window.onNormal.background = Solid(40, 40, 120);
        Control(skin.label, 24, null);
        Control(skin.textField, 28, Solid(20, 20, 20));
        Control(skin.button, 32, Solid(0, 120, 0));
        return skin;
    }

    void OnGUI()
    {
        if (m_Skin == null)
            m_Skin = BuildSkin();
        GUI.skin = m_Skin;
        GUILayout.Window(1, new Rect(20, 40, 280, 160), DrawWindow, "", GUILayout.Width(280), GUILayout.Height(160));
    }

    void DrawWindow(int id)
    {
        GUILayout.Label("Name");
        string typed = GUILayout.TextField(m_Text);
        if (typed != m_Text)
        {
            m_Text = typed;
            Debug.Log(Prefix + "text " + m_Text);
        }
        if (GUILayout.Button("Save"))
            Debug.Log(Prefix + "saved " + m_Text);
    }
}
