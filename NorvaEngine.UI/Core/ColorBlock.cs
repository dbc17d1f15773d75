// The tint colours and the fade time of a control's colour-tint transition.
using System;

namespace NorvaEngine.UI
{
    [Serializable]
    public struct ColorBlock : IEquatable<ColorBlock>
    {
        [SerializeField] Color m_NormalTint;
        [SerializeField] Color m_HighlightedTint;
        [SerializeField] Color m_PressedTint;
        [SerializeField] Color m_DisabledTint;
        [SerializeField] float m_TintMultiplier;
        [SerializeField] float m_FadeSeconds;

        public Color normalTint { get { return m_NormalTint; } set { m_NormalTint = value; } }
        public Color highlightedTint { get { return m_HighlightedTint; } set { m_HighlightedTint = value; } }
        public Color pressedTint { get { return m_PressedTint; } set { m_PressedTint = value; } }
        public Color disabledTint { get { return m_DisabledTint; } set { m_DisabledTint = value; } }
        public float tintMultiplier { get { return m_TintMultiplier; } set { m_TintMultiplier = value; } }
        public float fadeSeconds { get { return m_FadeSeconds; } set { m_FadeSeconds = value; } }

        // Built as 8-bit colours, so the defaults are exact multiples of 1/255.
        public static ColorBlock defaults
        {
            get
            {
                ColorBlock block = new ColorBlock();
                block.m_NormalTint = new Color32(255, 255, 255, 255);
                block.m_HighlightedTint = new Color32(245, 245, 245, 255);
                block.m_PressedTint = new Color32(200, 200, 200, 255);
                block.m_DisabledTint = new Color32(200, 200, 200, 128);
                block.m_TintMultiplier = 1f;
                block.m_FadeSeconds = 0.1f;
                return block;
            }
        }

        public bool Equals(ColorBlock other)
        {
            return m_NormalTint.Equals(other.m_NormalTint) && m_HighlightedTint.Equals(other.m_HighlightedTint) &&
                   m_PressedTint.Equals(other.m_PressedTint) && m_DisabledTint.Equals(other.m_DisabledTint) &&
                   m_TintMultiplier.Equals(other.m_TintMultiplier) && m_FadeSeconds.Equals(other.m_FadeSeconds);
        }

        public override bool Equals(object other) { return other is ColorBlock && Equals((ColorBlock)other); }

        public override int GetHashCode()
        {
            return m_NormalTint.GetHashCode() ^ (m_PressedTint.GetHashCode() << 2) ^ m_FadeSeconds.GetHashCode();
        }
    }
}
