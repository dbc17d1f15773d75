// The editing state of a text control. What exists so far is its content,
// the selection and the clipboard operations: copying the selection to the
// system copy buffer and pasting the buffer over the selection.
namespace NorvaEngine
{
    public class TextEditor
    {
        public GUIContent content = new GUIContent();
        // The cursor and the other end of the selection, as indices into the text.
        public int pos;
        public int selectPos;

        public TextEditor() { }

        string text { get { return content.text ?? ""; } }

        public bool hasSelection { get { return pos != selectPos; } }

        public string SelectedText
        {
            get
            {
                int start = System.Math.Min(pos, selectPos);
                int end = System.Math.Min(System.Math.Max(pos, selectPos), text.Length);
                return start < end ? text.Substring(start, end - start) : "";
            }
        }

        // Taking the focus selects the whole text.
        public void OnFocus() { SelectAll(); }

        public void SelectAll()
        {
            selectPos = 0;
            pos = text.Length;
        }

        public void Copy()
        {
            if (hasSelection)
                GUIUtility.systemCopyBuffer = SelectedText;
        }

        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(pasted))
                return false;
            string current = text;
            int start = System.Math.Min(System.Math.Min(pos, selectPos), current.Length);
            int end = System.Math.Min(System.Math.Max(pos, selectPos), current.Length);
            content.text = current.Substring(0, start) + pasted + current.Substring(end);
            pos = selectPos = start + pasted.Length;
            return true;
        }
    }
}
