// The UI graphic that draws a sprite in its rect: simple, nine-sliced, tiled
// or filled; it reports the sprite's size to the layout system and can limit
// raycast hits to texels of enough alpha.
using System;
using System.Collections.Generic;
using NorvaEngine.Sprites;

namespace NorvaEngine.UI
{
    public partial class Image : ClippableGraphic, ICanvasRaycastFilter, ISerializationCallbackReceiver, ILayoutElement
    {
        [SerializeField] Sprite m_Sprite;
        [NonSerialized] Sprite m_OverrideSprite;
        [SerializeField] ImageType m_Type = ImageType.Simple;
        [SerializeField] bool m_PreserveAspect = false;
        [SerializeField] bool m_FillCenter = true;
        [SerializeField] FillMethod m_FillMethod = FillMethod.Radial360;
        [SerializeField] float m_FillAmount = 1.0f;
        [SerializeField] bool m_FillClockwise = true;
        [SerializeField] int m_FillOrigin = 0;
        float m_HitAlphaThreshold = 1.0f;

        static readonly Vector2[] s_EdgePositions = new Vector2[4];
        static readonly Vector2[] s_EdgeUVs = new Vector2[4];
        static readonly Vector2[] s_FillPositions = new Vector2[4];
        static readonly Vector2[] s_FillUVs = new Vector2[4];

        protected Image() {}

        Sprite activeSprite { get { return m_OverrideSprite != null ? m_OverrideSprite : m_Sprite; } }

        public Sprite sprite
        {
            get { return m_Sprite; }
            set { if (ChangedValue.SetReference(ref m_Sprite, value)) MarkAllDirty(); }
        }

        public Sprite overrideSprite
        {
            get { return activeSprite; }
            set { if (ChangedValue.SetReference(ref m_OverrideSprite, value)) MarkAllDirty(); }
        }

        public ImageType type { get { return m_Type; } set { if (ChangedValue.Set(ref m_Type, value)) MarkVerticesDirty(); } }
        public bool preserveAspect { get { return m_PreserveAspect; } set { if (ChangedValue.Set(ref m_PreserveAspect, value)) MarkVerticesDirty(); } }
        public bool fillCenter { get { return m_FillCenter; } set { if (ChangedValue.Set(ref m_FillCenter, value)) MarkVerticesDirty(); } }

        public FillMethod fillMethod
        {
            get { return m_FillMethod; }
            set
            {
                if (ChangedValue.Set(ref m_FillMethod, value))
                {
                    MarkVerticesDirty();
                    m_FillOrigin = 0;
                }
            }
        }

        public float fillAmount
        {
            get { return m_FillAmount; }
            set { if (ChangedValue.Set(ref m_FillAmount, Mathf.Clamp01(value))) MarkVerticesDirty(); }
        }

        public bool fillClockwise { get { return m_FillClockwise; } set { if (ChangedValue.Set(ref m_FillClockwise, value)) MarkVerticesDirty(); } }
        public int fillOrigin { get { return m_FillOrigin; } set { if (ChangedValue.Set(ref m_FillOrigin, value)) MarkVerticesDirty(); } }

        public float hitAlphaThreshold { get { return m_HitAlphaThreshold; } set { m_HitAlphaThreshold = value; } }

        public bool hasBorder
        {
            get
            {
                Sprite s = activeSprite;
                return s != null && s.border.sqrMagnitude > 0f;
            }
        }

        public float pixelsPerUnit
        {
            get
            {
                float spritePixelsPerUnit = m_Sprite != null ? m_Sprite.pixelsPerUnit : 100f;
                float referencePixelsPerUnit = canvas != null ? canvas.referencePixelsPerUnit : 100f;
                return spritePixelsPerUnit / referencePixelsPerUnit;
            }
        }

        public override Texture drawTexture
        {
            get
            {
                Sprite s = activeSprite;
                return s == null ? s_WhiteTexture : s.texture;
            }
        }

        public virtual void OnBeforeSerialize() {}

        public virtual void OnAfterDeserialize()
        {
            if (m_FillOrigin < 0)
                m_FillOrigin = 0;
            else if (m_FillMethod == FillMethod.Horizontal && m_FillOrigin > 1)
                m_FillOrigin = 0;
            else if (m_FillMethod == FillMethod.Vertical && m_FillOrigin > 1)
                m_FillOrigin = 0;
            else if (m_FillOrigin > 3)
                m_FillOrigin = 0;
            m_FillAmount = Mathf.Clamp(m_FillAmount, 0f, 1f);
        }

        public override void ResizeToNative()
        {
            Sprite s = activeSprite;
            if (s == null)
                return;
            float width = s.rect.width / pixelsPerUnit;
            float height = s.rect.height / pixelsPerUnit;
            ownRect.anchorMax = ownRect.anchorMin;
            ownRect.sizeDelta = new Vector2(width, height);
            MarkAllDirty();
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            if (activeSprite == null)
            {
                base.FillVertices(vertices);
                return;
            }
            switch (m_Type)
            {
                case ImageType.Simple:
                    BuildSimpleMesh(vertices, m_PreserveAspect);
                    break;
                case ImageType.Sliced:
                    BuildSlicedMesh(vertices);
                    break;
                case ImageType.Tiled:
                    BuildTiledMesh(vertices);
                    break;
                case ImageType.Filled:
                    BuildFilledMesh(vertices, m_PreserveAspect);
                    break;
            }
        }

        UIVertex TemplateVertex()
        {
            UIVertex vertex = UIVertex.simpleVert;
            vertex.color = color;
            return vertex;
        }

        Vector4 ComputeDrawRect(bool keepAspect)
        {
            Sprite s = activeSprite;
            Vector4 padding = DataUtility.GetPadding(s);
            Vector2 size = new Vector2(s.rect.width, s.rect.height);
            Rect r = PixelSnappedRect();
            float w = (float)Math.Round(size.x);
            float h = (float)Math.Round(size.y);
            Vector4 box = new Vector4(padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h);
            if (keepAspect && size.sqrMagnitude > 0f)
            {
                float spriteRatio = size.x / size.y;
                float rectRatio = r.width / r.height;
                if (spriteRatio > rectRatio)
                {
                    float oldHeight = r.height;
                    r.height = r.width * (1f / spriteRatio);
                    r.y += (oldHeight - r.height) * ownRect.pivot.y;
                }
                else
                {
                    float oldWidth = r.width;
                    r.width = r.height * spriteRatio;
                    r.x += (oldWidth - r.width) * ownRect.pivot.x;
                }
            }
            return new Vector4(r.x + r.width * box.x, r.y + r.height * box.y, r.x + r.width * box.z, r.y + r.height * box.w);
        }

        void BuildSimpleMesh(List<UIVertex> vertices, bool keepAspect)
        {
            Vector4 v = ComputeDrawRect(keepAspect);
            Vector4 uv = DataUtility.GetOuterUV(activeSprite);
            AddQuad(vertices, TemplateVertex(), new Vector2(v.x, v.y), new Vector2(v.z, v.w), new Vector2(uv.x, uv.y), new Vector2(uv.z, uv.w));
        }

        static void AddQuad(List<UIVertex> vertices, UIVertex template, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax)
        {
            template.position = new Vector3(posMin.x, posMin.y, 0f);
            template.uv0 = new Vector2(uvMin.x, uvMin.y);
            vertices.Add(template);
            template.position = new Vector3(posMin.x, posMax.y, 0f);
            template.uv0 = new Vector2(uvMin.x, uvMax.y);
            vertices.Add(template);
            template.position = new Vector3(posMax.x, posMax.y, 0f);
            template.uv0 = new Vector2(uvMax.x, uvMax.y);
            vertices.Add(template);
            template.position = new Vector3(posMax.x, posMin.y, 0f);
            template.uv0 = new Vector2(uvMax.x, uvMin.y);
            vertices.Add(template);
        }

        static Vector4 FitBordersToRect(Vector4 border, Rect rect)
        {
            float combinedX = border.x + border.z;
            if (rect.width < combinedX && combinedX != 0f)
            {
                float ratio = rect.width / combinedX;
                border.x *= ratio;
                border.z *= ratio;
            }
            float combinedY = border.y + border.w;
            if (rect.height < combinedY && combinedY != 0f)
            {
                float ratio = rect.height / combinedY;
                border.y *= ratio;
                border.w *= ratio;
            }
            return border;
        }

        void BuildSlicedMesh(List<UIVertex> vertices)
        {
            // The sprite, its border and the scale are read once: each is a call into the engine.
            Sprite s = activeSprite;
            Vector4 border = s.border;
            if (border.sqrMagnitude <= 0f)
            {
                BuildSimpleMesh(vertices, false);
                return;
            }
            Vector4 outer = DataUtility.GetOuterUV(s);
            Vector4 inner = DataUtility.GetInnerUV(s);
            Vector4 padding = DataUtility.GetPadding(s);
            Rect rect = PixelSnappedRect();
            float ppu = pixelsPerUnit;
            border = FitBordersToRect(border / ppu, rect);
            padding = padding / ppu;

            s_EdgePositions[0] = new Vector2(padding.x, padding.y);
            s_EdgePositions[3] = new Vector2(rect.width - padding.z, rect.height - padding.w);
            s_EdgePositions[1] = new Vector2(border.x, border.y);
            s_EdgePositions[2] = new Vector2(rect.width - border.z, rect.height - border.w);
            for (int i = 0; i < 4; i++)
            {
                s_EdgePositions[i].x += rect.x;
                s_EdgePositions[i].y += rect.y;
            }
            s_EdgeUVs[0] = new Vector2(outer.x, outer.y);
            s_EdgeUVs[1] = new Vector2(inner.x, inner.y);
            s_EdgeUVs[2] = new Vector2(inner.z, inner.w);
            s_EdgeUVs[3] = new Vector2(outer.z, outer.w);

            UIVertex template = TemplateVertex();
            for (int x = 0; x < 3; x++)
            {
                int x2 = x + 1;
                for (int y = 0; y < 3; y++)
                {
                    if (!m_FillCenter && x == 1 && y == 1)
                        continue;
                    int y2 = y + 1;
                    AddQuad(vertices, template,
                        new Vector2(s_EdgePositions[x].x, s_EdgePositions[y].y),
                        new Vector2(s_EdgePositions[x2].x, s_EdgePositions[y2].y),
                        new Vector2(s_EdgeUVs[x].x, s_EdgeUVs[y].y),
                        new Vector2(s_EdgeUVs[x2].x, s_EdgeUVs[y2].y));
                }
            }
        }

        public virtual void ComputeHorizontalInput() {}
        public virtual void ComputeVerticalInput() {}
        public virtual float widthMin { get { return 0f; } }

        public virtual float widthPreferred
        {
            get
            {
                Sprite s = activeSprite;
                if (s == null)
                    return 0f;
                if (m_Type == ImageType.Sliced || m_Type == ImageType.Tiled)
                    return DataUtility.GetMinSize(s).x / pixelsPerUnit;
                return s.rect.size.x / pixelsPerUnit;
            }
        }

        public virtual float widthFlexible { get { return -1f; } }
        public virtual float heightMin { get { return 0f; } }

        public virtual float heightPreferred
        {
            get
            {
                Sprite s = activeSprite;
                if (s == null)
                    return 0f;
                if (m_Type == ImageType.Sliced || m_Type == ImageType.Tiled)
                    return DataUtility.GetMinSize(s).y / pixelsPerUnit;
                return s.rect.size.y / pixelsPerUnit;
            }
        }

        public virtual float heightFlexible { get { return -1f; } }
        public virtual int elementPriority { get { return 0; } }

        public virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera)
        {
            if (m_HitAlphaThreshold >= 1f)
                return true;
            Sprite s = activeSprite;
            if (s == null)
                return true;
            Vector2 local;
            RectTransformUtility.ScreenPointToLocalPointInRectangle(ownRect, screenPoint, eventCamera, out local);
            Rect rect = PixelSnappedRect();
            local.x += ownRect.pivot.x * rect.width;
            local.y += ownRect.pivot.y * rect.height;
            local = MapToSpritePixels(local, rect);
            Rect t = s.textureRect;
            float u = Mathf.Lerp(t.x, t.x + t.width, local.x / t.width) / s.texture.width;
            float v = Mathf.Lerp(t.y, t.y + t.height, local.y / t.height) / s.texture.height;
            try
            {
                return s.texture.GetPixelBilinear(u, v).a >= m_HitAlphaThreshold;
            }
            catch (NorvaException e)
            {
                Debug.LogError("Using the alpha hit test on an image needs a readable texture: " + e.Message + " (texture not readable)", this);
                return true;
            }
        }

        Vector2 MapToSpritePixels(Vector2 local, Rect rect)
        {
            Vector2 s = m_Sprite.rect.size;
            if (m_Type == ImageType.Simple || m_Type == ImageType.Filled)
                return new Vector2(local.x * s.x / rect.width, local.y * s.y / rect.height);
            Vector4 border = m_Sprite.border;
            Vector4 adjusted = FitBordersToRect(border / pixelsPerUnit, rect);
            for (int i = 0; i < 2; i++)
            {
                float low = adjusted[i], high = adjusted[i + 2];
                float size = rect.size[i];
                if (local[i] <= low)
                    continue;
                if (size - local[i] <= high)
                {
                    local[i] -= size - s[i];
                    continue;
                }
                if (m_Type == ImageType.Sliced)
                    local[i] = Mathf.Lerp(border[i], s[i] - border[i + 2], Mathf.InverseLerp(low, size - high, local[i]));
                else
                    local[i] = Mathf.Repeat(local[i] - low, s[i] - border[i] - border[i + 2]) + border[i];
            }
            return local;
        }
    }
}
