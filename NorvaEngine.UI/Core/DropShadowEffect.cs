// Draws an offset, recoloured copy of the graphic underneath it.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public class DropShadowEffect : VertexEffectBase
    {
        const float kMaxOffset = 600f;

        [SerializeField] Color m_ShadowColor = new Color(0f, 0f, 0f, 0.5f);
        [SerializeField] Vector2 m_ShadowOffset = new Vector2(1f, -1f);
        [SerializeField] bool m_ScaleByGraphicAlpha = true;

        public Color shadowColor
        {
            get { return m_ShadowColor; }
            set
            {
                m_ShadowColor = value;
                RebuildGraphic();
            }
        }

        public Vector2 shadowOffset
        {
            get { return m_ShadowOffset; }
            set
            {
                Vector2 clamped = new Vector2(Mathf.Clamp(value.x, -kMaxOffset, kMaxOffset), Mathf.Clamp(value.y, -kMaxOffset, kMaxOffset));
                if (clamped == m_ShadowOffset)
                    return;
                m_ShadowOffset = clamped;
                RebuildGraphic();
            }
        }

        public bool scaleByGraphicAlpha
        {
            get { return m_ScaleByGraphicAlpha; }
            set
            {
                m_ScaleByGraphicAlpha = value;
                RebuildGraphic();
            }
        }

        // The shadow copies take the places of vertices start..end (so they
        // are drawn first, underneath) and the unchanged vertices follow at the end.
        protected void AddShadowCopies(List<UIVertex> vertices, Color32 color, int start, int end, float dx, float dy)
        {
            if (vertices.Capacity < vertices.Count * 2)
                vertices.Capacity = vertices.Count * 2;
            for (int i = start; i < end; i++)
            {
                UIVertex v = vertices[i];
                vertices.Add(v);
                v.position.x += dx;
                v.position.y += dy;
                Color32 tint = color;
                if (m_ScaleByGraphicAlpha)
                    tint.a = (byte)(tint.a * vertices[i].color.a / 255);
                v.color = tint;
                vertices[i] = v;
            }
        }

        public override void FilterVertices(List<UIVertex> vertices)
        {
            if (!IsActive())
                return;
            AddShadowCopies(vertices, m_ShadowColor, 0, vertices.Count, m_ShadowOffset.x, m_ShadowOffset.y);
        }
    }
}
