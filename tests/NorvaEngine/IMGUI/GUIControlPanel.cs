// A script component with one of each basic control: a button, a toggle with
// its own ID (which it can give keyboard focus) and a five-item grid in two
// columns; it counts clicks and keeps the values.
namespace NorvaEngine.Tests
{
    public class GUIControlPanel : MonoBehaviour
    {
        public static readonly Rect ButtonRect = new Rect(0, 0, 100, 20);
        public static readonly Rect ToggleRect = new Rect(0, 30, 100, 20);
        public static readonly Rect GridRect = new Rect(0, 60, 100, 60);

        public int clicks;
        public bool toggled;
        public int selected = -1;
        public bool focusToggle;
        public bool changedOnGrid;

        void OnGUI()
        {
            if (GUI.Button(ButtonRect, "Press"))
                ++clicks;
            int toggleID = GUIUtility.GetControlID(FocusType.Keyboard);
            if (focusToggle)
                GUIUtility.keyboardControl = toggleID;
            toggled = GUI.Toggle(ToggleRect, toggleID, toggled, GUIContent.none, GUI.skin.toggle);
            GUI.changed = false;
            selected = GUI.SelectionGrid(GridRect, selected, new[] { "a", "b", "c", "d", "e" }, 2);
            changedOnGrid |= GUI.changed;
        }
    }
}
