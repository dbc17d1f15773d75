// A graphic that draws one whole texture (not a sprite) as a single quad,
// showing the part that a rectangle in texture space selects.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public class TextureImage : ClippableGraphic
    {
        [SerializeField] Texture m_Texture;
        [SerializeField] Rect m_UvArea = new Rect(0f, 0f, 1f, 1f);

        public override Texture drawTexture { get { return m_Texture != null ? m_Texture : s_WhiteTexture; } }

        public Texture texture
        {
            get { return m_Texture; }
            set
            {
                if (m_Texture == value)
                    return;
                m_Texture = value;
                MarkVerticesDirty();
                MarkMaterialDirty();
            }
        }

        public Rect uvArea
        {
            get { return m_UvArea; }
            set
            {
                if (m_UvArea == value)
                    return;
                m_UvArea = value;
                MarkVerticesDirty();
            }
        }

        // The selected part's size in texels, rounded halves to even.
        void ScaledSize(Texture texture, out int width, out int height)
        {
            width = Mathf.RoundToInt(texture.width * m_UvArea.width);
            height = Mathf.RoundToInt(texture.height * m_UvArea.height);
        }

        public override void ResizeToNative()
        {
            Texture texture = drawTexture;
            if (texture == null)
                return;
            int width, height;
            ScaledSize(texture, out width, out height);
            ownRect.anchorMax = ownRect.anchorMin;
            ownRect.sizeDelta = new Vector2(width, height);
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            Texture texture = drawTexture;
            if (texture == null)
                return;
            int w, h;
            ScaledSize(texture, out w, out h);
            vertices.Clear();
            // An empty selection has no texel to show.
            if (w <= 0 || h <= 0)
                return;
            // An odd size gives up one texel's share at the right and the top.
            int pw = (w & 1) == 1 ? w + 1 : w;
            int ph = (h & 1) == 1 ? h + 1 : h;
            Vector2 pivot = ownRect.pivot;
            Rect rect = ownRect.rect;
            float x0 = (0f - pivot.x) * rect.width;
            float y0 = (0f - pivot.y) * rect.height;
            float x1 = ((float)w / pw - pivot.x) * rect.width;
            float y1 = ((float)h / ph - pivot.y) * rect.height;
            Rect u = m_UvArea;
            UIVertex vertex = UIVertex.simpleVert;
            vertex.color = color;
            vertex.position = new Vector3(x0, y0);
            vertex.uv0 = new Vector2(u.x, u.y);
            vertices.Add(vertex);
            vertex.position = new Vector3(x0, y1);
            vertex.uv0 = new Vector2(u.x, u.y + u.height);
            vertices.Add(vertex);
            vertex.position = new Vector3(x1, y1);
            vertex.uv0 = new Vector2(u.x + u.width, u.y + u.height);
            vertices.Add(vertex);
            vertex.position = new Vector3(x1, y0);
            vertex.uv0 = new Vector2(u.x + u.width, u.y);
            vertices.Add(vertex);
        }
    }
}
