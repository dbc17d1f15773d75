// A script component that draws GUI: it notes every event its OnGUI sees and
// the control ID it was given, uses mouse-downs inside its area, and can be told to
// leave the pass early, throw, disable itself or destroy another recorder.
using System;
using System.Collections.Generic;

namespace NorvaEngine.Tests
{
    public class GUIRecorder : MonoBehaviour
    {
        public static readonly List<string> Calls = new List<string>();
        public readonly List<int> ids = new List<int>();

        public string label = "";
        public int guiDepth = 1;
        public Rect area = new Rect(0, 0, 100, 100);
        public Exception toThrow;
        public GUIRecorder toDestroy;
        public bool sawSkin;
        public bool disableSelf;

        void OnGUI()
        {
            GUI.depth = guiDepth;
            Event e = Event.current;
            int id = GUIUtility.GetControlID(FocusType.Passive);
            Calls.Add(label + ":" + e.type);
            ids.Add(id);
            sawSkin = GUI.skin != null && GUI.skin.GetStyle("Button") == GUI.skin.button;
            if (toDestroy != null && e.type == EventType.MouseDown)
            {
                DestroyImmediate(toDestroy);
                toDestroy = null;
            }
            if (disableSelf)
                enabled = false;
            if (toThrow != null)
                throw toThrow;
            if (e.type == EventType.MouseDown && area.Contains(e.mousePosition))
                e.Use();
        }
    }
}
