// A script component with a text field or a password field at (10, 10),
// 200 x 30, noting the text it returns and, for a password, what the field
// would show on each event type.
using System.Collections.Generic;
using System.Reflection;

namespace NorvaEngine.Tests
{
    public class GUITextFieldPanel : MonoBehaviour
    {
        public string text = "";
        public int maxLength = -1;
        public bool password;
        public bool changed;
        public readonly Dictionary<EventType, string> shown = new Dictionary<EventType, string>();

        static readonly MethodInfo s_StrToShow = typeof(GUI).GetMethod("PasswordFieldGetStrToShow", BindingFlags.NonPublic | BindingFlags.Static);

        void OnGUI()
        {
            Rect r = new Rect(10, 10, 200, 30);
            if (password)
            {
                shown[Event.current.type] = (string)s_StrToShow.Invoke(null, new object[] { text, '*' });
                text = GUI.PasswordField(r, text, '*', maxLength);
            }
            else
                text = GUI.TextField(r, text, maxLength);
            changed |= GUI.changed;
        }
    }
}
