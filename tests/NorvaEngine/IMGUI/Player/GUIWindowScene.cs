// The player level's GUI: a window with a label and a button, dragged by its
// title bar. It logs each button press and each place the window moves to.
using NorvaEngine;

public class GUIWindowScene : MonoBehaviour
{
    const string Prefix = "GUIWindowScene: ";
    Rect m_Window = new Rect(100, 100, 200, 120);

    void OnGUI()
    {
        Rect moved = GUI.Window(3, m_Window, DrawWindow, "Pet");
        if (moved != m_Window)
            Debug.Log(Prefix + "window " + moved.x + " " + moved.y);
        m_Window = moved;
    }

    void DrawWindow(int id)
    {
        GUI.Label(new Rect(10, 30, 180, 20), "Feed the cat?");
        if (GUI.Button(new Rect(10, 70, 180, 30), "Feed"))
            Debug.Log(Prefix + "fed");
        GUI.DragWindow(new Rect(0, 0, 10000, 20));
    }
}
