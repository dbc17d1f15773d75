// What a control shows: a text, an image and a tooltip.
namespace NorvaEngine
{
    public class GUIContent
    {
        string m_Text = "";
        Texture m_Image;
        string m_Tooltip = "";

        // Shared and never changed: the content of controls that draw nothing of their own.
        public static readonly GUIContent none = new GUIContent("");

        public GUIContent() { }

        public GUIContent(string text) { m_Text = text; }

        public GUIContent(GUIContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
        }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // The control-ID hint of a content: controls without text share hint 0.
        internal int hash
        {
            get { return string.IsNullOrEmpty(m_Text) ? 0 : unchecked(m_Text.GetHashCode() * 37); }
        }
    }
}
