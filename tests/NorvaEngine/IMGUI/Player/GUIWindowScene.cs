// The player level's GUI: a window with a label and a button, dragged by its
// title bar. It logs the game skin's button picture once, each button press
// and each place the window moves to.
using NorvaEngine;

public class GUIWindowScene : MonoBehaviour
{
    const string Prefix = "GUIWindowScene: ";
    Rect m_Window = new Rect(100, 100, 200, 120);
    // White text, over the window's background.
    GUIStyle m_LabelStyle;
    bool m_SkinLogged;

    void OnGUI()
    {
        if (!m_SkinLogged)
        {
            Texture2D button = GUI.skin.button.normal.background;
            Debug.Log(Prefix + "button " + (button != null ? button.name + " " + button.width + " " + button.height : "none"));
            m_SkinLogged = true;
        }
        Rect moved = GUI.Window(3, m_Window, DrawWindow, "Pet");
        if (moved != m_Window)
            Debug.Log(Prefix + "window " + moved.x + " " + moved.y);
        m_Window = moved;
    }

    void DrawWindow(int id)
    {
        if (m_LabelStyle == null)
        {
            m_LabelStyle = new GUIStyle();
            m_LabelStyle.normal.textColor = Color.white;
        }
        GUI.Label(new Rect(10, 30, 180, 20), "Feed the cat?", m_LabelStyle);
        if (GUI.Button(new Rect(10, 70, 180, 30), "Feed"))
            Debug.Log(Prefix + "fed");
        GUI.DragWindow(new Rect(0, 0, 10000, 20));
    }
}
