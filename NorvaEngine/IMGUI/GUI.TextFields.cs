// Text fields, text areas and password fields. On this device they edit
// through the on-screen keyboard: a press on the field opens it with the
// field's text, every repaint reads its text back (cut to the field's maximum
// length), and the keyboard's done ends the edit and marks the GUI changed.
namespace NorvaEngine
{
    public partial class GUI
    {
        static int s_HotTextField = -1;

        // The text field whose on-screen keyboard is open; -1 for none.
        internal static int hotTextField
        {
            get { return s_HotTextField; }
            set { s_HotTextField = value; }
        }

        public static string TextField(Rect position, string text) { return TextFieldCore(position, text, -1, false, skin.textField); }
        public static string TextField(Rect position, string text, int maxLength) { return TextFieldCore(position, text, maxLength, false, skin.textField); }
        public static string TextField(Rect position, string text, GUIStyle style) { return TextFieldCore(position, text, -1, false, style); }
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style) { return TextFieldCore(position, text, maxLength, false, style); }

        public static string TextArea(Rect position, string text) { return TextFieldCore(position, text, -1, true, skin.textArea); }
        public static string TextArea(Rect position, string text, int maxLength) { return TextFieldCore(position, text, maxLength, true, skin.textArea); }
        public static string TextArea(Rect position, string text, GUIStyle style) { return TextFieldCore(position, text, -1, true, style); }
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style) { return TextFieldCore(position, text, maxLength, true, style); }

        static string TextFieldCore(Rect position, string text, int maxLength, bool multiline, GUIStyle style)
        {
            GUIContent content = GUIContent.Temp(text);
            DoTextField(position, GUIUtility.GetControlID(FocusType.Keyboard, position), content, multiline, maxLength, style);
            return content.text;
        }

        // A field with the content's text and image, edited in a temporary.
        internal static string TextField(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent edited = GUIContent.Temp(content.text, content.image);
            DoTextField(position, GUIUtility.GetControlID(FocusType.Keyboard, position), edited, false, maxLength, style);
            return edited.text;
        }

        public static string PasswordField(Rect position, string password, char maskChar) { return PasswordField(position, password, maskChar, -1, skin.textField); }
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength) { return PasswordField(position, password, maskChar, maxLength, skin.textField); }
        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style) { return PasswordField(position, password, maskChar, -1, style); }

        // The field shows masks; the keyboard edits the password itself, which comes back once the edit is done.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            GUIContent shown = GUIContent.Temp(PasswordFieldGetStrToShow(password, maskChar));
            bool oldChanged = changed;
            changed = false;
            DoTextField(position, GUIUtility.GetControlID(FocusType.Keyboard), shown, false, maxLength, style, password, maskChar);
            string result = changed ? shown.text : password;
            changed = changed || oldChanged;
            return result;
        }

        // Masks on the repaint and the mouse-down (what is drawn and what a press hands on); the password elsewhere.
        internal static string PasswordFieldGetStrToShow(string password, char maskChar)
        {
            EventType type = Event.current.type;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return new string(maskChar, password.Length);
            return password;
        }

        internal static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style)
        {
            DoTextField(position, id, content, multiline, maxLength, style, null, '\0');
        }

        internal static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style, string secureText, char maskChar)
        {
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
            GUIUtility.CheckOnGUI();
            TextEditor editor = (TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), id);
            bool isPassword = secureText != null;
            editor.isPassword = isPassword;
            // A password stays in the editor only while its field has the keyboard focus.
            bool keepsText = !isPassword || GUIUtility.keyboardControl == id || editor.onScreenKeyboard != null;
            editor.content.text = keepsText ? content.text : "";
            editor.SaveState();
            editor.fieldRect = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.controlID = id;
            editor.ClampIndexes();
            Event e = Event.current;
            if (GUIUtility.keyboardControl == id && e.type != EventType.Layout)
                editor.RefreshScrollIfChanged();
            switch (e.type)
            {
                case EventType.MouseDown:
                    if (!position.Contains(e.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    if (s_HotTextField != -1 && s_HotTextField != id)
                        ((TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), s_HotTextField)).onScreenKeyboard = null;
                    s_HotTextField = id;
                    if (GUIUtility.keyboardControl != id)
                        GUIUtility.keyboardControl = id;
                    editor.onScreenKeyboard = TouchScreenKeyboard.Open(isPassword ? secureText : content.text, TouchScreenKeyboardType.Default, true, multiline, isPassword);
                    e.Use();
                    break;
                case EventType.Repaint:
                    if (editor.onScreenKeyboard != null)
                    {
                        content.text = editor.onScreenKeyboard.text ?? "";
                        if (maxLength >= 0 && content.text.Length > maxLength)
                            content.text = content.text.Substring(0, maxLength);
                        if (editor.onScreenKeyboard.done)
                        {
                            editor.onScreenKeyboard = null;
                            changed = true;
                        }
                    }
                    string t = content.text;
                    if (isPassword)
                        content.text = new string(maskChar, t.Length);
                    style.Draw(position, content, id, false);
                    content.text = t;
                    break;
            }
        }
    }
}
