// A colour fade: the colour at a fraction of the way from start to target,
// limited to the alpha or the RGB channels, handed to its callbacks.
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    public struct ColorFade : IFadeValue
    {
        ColorFadeCallback m_Target;
        Color m_StartColor;
        Color m_TargetColor;
        ColorFadeMode m_FadeMode;
        float m_Duration;
        bool m_UseUnscaledTime;

        public Color startColor { get { return m_StartColor; } set { m_StartColor = value; } }
        public Color targetColor { get { return m_TargetColor; } set { m_TargetColor = value; } }
        public ColorFadeMode fadeMode { get { return m_FadeMode; } set { m_FadeMode = value; } }
        public float duration { get { return m_Duration; } set { m_Duration = value; } }
        public bool useUnscaledTime { get { return m_UseUnscaledTime; } set { m_UseUnscaledTime = value; } }

        public float Duration() { return m_Duration; }
        public bool UsesUnscaledTime() { return m_UseUnscaledTime; }

        public bool HasTarget() { return m_Target != null; }

        public void AddCallback(NorvaAction<Color> listener)
        {
            if (m_Target == null)
                m_Target = new ColorFadeCallback();
            m_Target.AddListener(listener);
        }

        public void ApplyAt(float percentage)
        {
            if (!HasTarget())
                return;
            Color col = Color.Lerp(m_StartColor, m_TargetColor, percentage);
            if (m_FadeMode == ColorFadeMode.Alpha)
            {
                col.r = m_StartColor.r;
                col.g = m_StartColor.g;
                col.b = m_StartColor.b;
            }
            else if (m_FadeMode == ColorFadeMode.RGB)
            {
                col.a = m_StartColor.a;
            }
            m_Target.Invoke(col);
        }
    }
}
