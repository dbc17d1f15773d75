// The font settings of one text, held inline in it.
using System;

namespace NorvaEngine.UI
{
    [Serializable]
    public struct TextFontSettings : ISerializationCallbackReceiver
    {
        [SerializeField] Font m_Font;
        [SerializeField] int m_FontSize;
        [SerializeField] FontStyle m_FontStyle;
        [SerializeField] bool m_BestFit;
        [SerializeField] int m_MinSize;
        [SerializeField] int m_MaxSize;
        [SerializeField] TextAnchor m_Alignment;
        [SerializeField] bool m_RichText;
        [SerializeField] int m_HorizontalOverflow;
        [SerializeField] int m_VerticalOverflow;
        [SerializeField] float m_LineSpacing;

        public static TextFontSettings defaultSettings
        {
            get
            {
                TextFontSettings settings = new TextFontSettings();
                settings.m_FontSize = 14;
                settings.m_LineSpacing = 1f;
                settings.m_FontStyle = FontStyle.Normal;
                settings.m_BestFit = false;
                settings.m_MinSize = 10;
                settings.m_MaxSize = 40;
                settings.m_Alignment = TextAnchor.UpperLeft;
                settings.m_HorizontalOverflow = 0;
                settings.m_VerticalOverflow = 0;
                settings.m_RichText = true;
                return settings;
            }
        }

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public int fontSize { get { return m_FontSize; } set { m_FontSize = value; } }
        public FontStyle fontStyle { get { return m_FontStyle; } set { m_FontStyle = value; } }
        public bool bestFit { get { return m_BestFit; } set { m_BestFit = value; } }
        public int minSize { get { return m_MinSize; } set { m_MinSize = value; } }
        public int maxSize { get { return m_MaxSize; } set { m_MaxSize = value; } }
        public TextAnchor alignment { get { return m_Alignment; } set { m_Alignment = value; } }
        public bool richText { get { return m_RichText; } set { m_RichText = value; } }
        public int horizontalOverflow { get { return m_HorizontalOverflow; } set { m_HorizontalOverflow = value; } }
        public int verticalOverflow { get { return m_VerticalOverflow; } set { m_VerticalOverflow = value; } }
        public float lineSpacing { get { return m_LineSpacing; } set { m_LineSpacing = value; } }

        public void OnBeforeSerialize() {}

        public void OnAfterDeserialize()
        {
            m_FontSize = Mathf.Clamp(m_FontSize, 0, 300);
            m_MinSize = Mathf.Clamp(m_MinSize, 0, 300);
            m_MaxSize = Mathf.Clamp(m_MaxSize, 0, 300);
        }
    }
}
