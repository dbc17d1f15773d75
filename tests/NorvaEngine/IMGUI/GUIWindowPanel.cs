// A script component showing one window with a label and a button, draggable
// by its title bar, or a modal window, over a plain button.
namespace NorvaEngine.Tests
{
    public class GUIWindowPanel : MonoBehaviour
    {
        public Rect windowRect = new Rect(20, 20, 120, 80);
        public bool modal;
        public bool show = true;
        public int windowClicks;
        public int outsideClicks;
        public int windowCalls;

        void OnGUI()
        {
            if (GUI.Button(new Rect(200, 200, 40, 20), "Behind"))
                ++outsideClicks;
            if (!show)
                return;
            if (modal)
                windowRect = GUI.ModalWindow(7, windowRect, DrawWindow, "Modal");
            else
                windowRect = GUI.Window(7, windowRect, DrawWindow, "Panel");
        }

        void DrawWindow(int id)
        {
            ++windowCalls;
            GUI.Label(new Rect(10, 20, 100, 20), "Hello");
            if (GUI.Button(new Rect(10, 45, 100, 20), "Tap"))
                ++windowClicks;
            GUI.DragWindow(new Rect(0, 0, 10000, 18));
        }
    }
}
