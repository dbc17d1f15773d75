// The sprites a sprite-swap control shows in its highlighted, pressed and
// disabled states; the normal state shows the image's own sprite.
using System;

namespace NorvaEngine.UI
{
    [Serializable]
    public struct SpriteSwapSet : IEquatable<SpriteSwapSet>
    {
        [SerializeField] Sprite m_HighlightedSprite;
        [SerializeField] Sprite m_PressedSprite;
        [SerializeField] Sprite m_DisabledSprite;

        public Sprite highlightedSprite { get { return m_HighlightedSprite; } set { m_HighlightedSprite = value; } }
        public Sprite pressedSprite { get { return m_PressedSprite; } set { m_PressedSprite = value; } }
        public Sprite disabledSprite { get { return m_DisabledSprite; } set { m_DisabledSprite = value; } }

        public bool Equals(SpriteSwapSet other)
        {
            return m_HighlightedSprite == other.m_HighlightedSprite && m_PressedSprite == other.m_PressedSprite &&
                   m_DisabledSprite == other.m_DisabledSprite;
        }

        public override bool Equals(object other) { return other is SpriteSwapSet && Equals((SpriteSwapSet)other); }

        public override int GetHashCode() { return 0; }
    }
}
