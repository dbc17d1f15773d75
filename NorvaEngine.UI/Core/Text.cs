// The UI graphic that draws a string: the engine's text generator lays the
// glyphs out from the font settings; the text scales them from generator
// pixels to canvas units, snaps them to the pixel grid and reports its
// preferred size to the layout system.
using System;
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public class Text : ClippableGraphic, ILayoutElement
    {
        [SerializeField] TextFontSettings m_FontSettings = TextFontSettings.defaultSettings;
        [SerializeField] protected string m_Text = string.Empty;
        TextGenerator m_TextGenerator;
        TextGenerator m_LayoutTextGenerator;
        [NonSerialized] bool m_IgnoreFontRebuilds;

        static float s_ExtentsEpsilon = 0.0001f;
        static Material s_DefaultTextMaterial;

        protected Text() {}

        public TextGenerator textGenerator
        {
            get
            {
                if (m_TextGenerator == null)
                    m_TextGenerator = !string.IsNullOrEmpty(m_Text) ? new TextGenerator(m_Text.Length) : new TextGenerator();
                return m_TextGenerator;
            }
        }

        public TextGenerator layoutTextGenerator
        {
            get
            {
                if (m_LayoutTextGenerator == null)
                    m_LayoutTextGenerator = new TextGenerator();
                return m_LayoutTextGenerator;
            }
        }

        public override Texture drawTexture
        {
            get
            {
                Font f = font;
                if (f != null && f.material != null && f.material.mainTexture != null)
                    return f.material.mainTexture;
                if (m_Material != null)
                    return m_Material.mainTexture;
                return s_WhiteTexture;
            }
        }

        public override Material fallbackMaterial
        {
            get
            {
                if (s_DefaultTextMaterial == null)
                    s_DefaultTextMaterial = Canvas.GetDefaultCanvasTextMaterial();
                return s_DefaultTextMaterial;
            }
        }

        public Font font
        {
            get { return m_FontSettings.font; }
            set
            {
                if (m_FontSettings.font == value)
                    return;
                FontRebuildTracker.Untrack(this);
                m_FontSettings.font = value;
                FontRebuildTracker.Track(this);
                MarkAllDirty();
            }
        }

        public virtual string text
        {
            get { return m_Text; }
            set
            {
                if (string.IsNullOrEmpty(value))
                {
                    if (string.IsNullOrEmpty(m_Text))
                        return;
                    m_Text = string.Empty;
                    MarkVerticesDirty();
                    return;
                }
                if (m_Text != value)
                {
                    m_Text = value;
                    MarkVerticesDirty();
                    MarkLayoutDirty();
                }
            }
        }

        void SettingChanged()
        {
            MarkVerticesDirty();
            MarkLayoutDirty();
        }

        public bool richText { get { return m_FontSettings.richText; } set { if (m_FontSettings.richText != value) { m_FontSettings.richText = value; SettingChanged(); } } }
        public bool bestFit { get { return m_FontSettings.bestFit; } set { if (m_FontSettings.bestFit != value) { m_FontSettings.bestFit = value; SettingChanged(); } } }
        public int bestFitMinSize { get { return m_FontSettings.minSize; } set { if (m_FontSettings.minSize != value) { m_FontSettings.minSize = value; SettingChanged(); } } }
        public int bestFitMaxSize { get { return m_FontSettings.maxSize; } set { if (m_FontSettings.maxSize != value) { m_FontSettings.maxSize = value; SettingChanged(); } } }
        public TextAnchor alignment { get { return m_FontSettings.alignment; } set { if (m_FontSettings.alignment != value) { m_FontSettings.alignment = value; SettingChanged(); } } }
        public int fontSize { get { return m_FontSettings.fontSize; } set { if (m_FontSettings.fontSize != value) { m_FontSettings.fontSize = value; SettingChanged(); } } }
        public int horizontalOverflow { get { return m_FontSettings.horizontalOverflow; } set { if (m_FontSettings.horizontalOverflow != value) { m_FontSettings.horizontalOverflow = value; SettingChanged(); } } }
        public int verticalOverflow { get { return m_FontSettings.verticalOverflow; } set { if (m_FontSettings.verticalOverflow != value) { m_FontSettings.verticalOverflow = value; SettingChanged(); } } }
        public float lineSpacing { get { return m_FontSettings.lineSpacing; } set { if (m_FontSettings.lineSpacing != value) { m_FontSettings.lineSpacing = value; SettingChanged(); } } }
        public FontStyle fontStyle { get { return m_FontSettings.fontStyle; } set { if (m_FontSettings.fontStyle != value) { m_FontSettings.fontStyle = value; SettingChanged(); } } }

        // Generator pixels per canvas unit.
        public float pixelsPerUnit
        {
            get
            {
                Canvas c = canvas;
                if (c == null)
                    return 1f;
                Font f = font;
                if (f == null || f.dynamic)
                    return c.scaleFactor;
                if (m_FontSettings.fontSize <= 0 || f.fontSize <= 0)
                    return 1f;
                return f.fontSize / (float)m_FontSettings.fontSize;
            }
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            textGenerator.Invalidate();
            FontRebuildTracker.Track(this);
        }

        protected override void OnDisable()
        {
            FontRebuildTracker.Untrack(this);
            base.OnDisable();
        }

        protected override void RefreshGeometry()
        {
            if (font != null)
                base.RefreshGeometry();
        }

        public void OnFontTextureRebuilt()
        {
            if (this == null)
            {
                FontRebuildTracker.Untrack(this);
                return;
            }
            if (m_IgnoreFontRebuilds)
                return;
            textGenerator.Invalidate();
            if (!IsActive())
                return;
            if (CanvasRebuildRegistry.InGraphicPass() || CanvasRebuildRegistry.InLayoutPass())
                RefreshGeometry();
            else
                MarkAllDirty();
        }

        public TextGenerationSettings BuildGenerationSettings(Vector2 extents)
        {
            TextGenerationSettings settings = new TextGenerationSettings();
            float ppu = pixelsPerUnit;
            settings.generationExtents = extents * ppu + Vector2.one * s_ExtentsEpsilon;
            Font f = font;
            if (f != null && f.dynamic)
            {
                settings.fontSize = Mathf.Min(1000, Mathf.FloorToInt(m_FontSettings.fontSize * ppu));
                settings.resizeTextMinSize = Mathf.Min(1000, Mathf.FloorToInt(m_FontSettings.minSize * ppu));
                settings.resizeTextMaxSize = Mathf.Min(1000, Mathf.FloorToInt(m_FontSettings.maxSize * ppu));
            }
            settings.textAnchor = m_FontSettings.alignment;
            settings.color = color;
            settings.font = f;
            settings.pivot = ownRect.pivot;
            settings.richText = m_FontSettings.richText;
            settings.lineSpacing = m_FontSettings.lineSpacing;
            settings.fontStyle = m_FontSettings.fontStyle;
            settings.resizeTextForBestFit = m_FontSettings.bestFit;
            settings.updateBounds = false;
            settings.verticalOverflow = m_FontSettings.verticalOverflow;
            settings.horizontalOverflow = m_FontSettings.horizontalOverflow;
            return settings;
        }

        public static Vector2 AnchorPivot(TextAnchor anchor)
        {
            switch (anchor)
            {
                case TextAnchor.UpperLeft: return new Vector2(0f, 1f);
                case TextAnchor.UpperCenter: return new Vector2(0.5f, 1f);
                case TextAnchor.UpperRight: return new Vector2(1f, 1f);
                case TextAnchor.MiddleLeft: return new Vector2(0f, 0.5f);
                case TextAnchor.MiddleCenter: return new Vector2(0.5f, 0.5f);
                case TextAnchor.MiddleRight: return new Vector2(1f, 0.5f);
                case TextAnchor.LowerLeft: return new Vector2(0f, 0f);
                case TextAnchor.LowerCenter: return new Vector2(0.5f, 0f);
                case TextAnchor.LowerRight: return new Vector2(1f, 0f);
                default: return Vector2.zero;
            }
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            if (font == null)
                return;
            m_IgnoreFontRebuilds = true;
            Rect r = ownRect.rect;
            TextGenerationSettings settings = BuildGenerationSettings(r.size);
            textGenerator.Populate(m_Text, settings);

            Vector2 pivot = AnchorPivot(m_FontSettings.alignment);
            Vector2 reference = new Vector2(pivot.x == 1f ? r.xMax : r.xMin, pivot.y == 0f ? r.yMin : r.yMax);
            Vector2 offset = PixelSnapPoint(reference) - reference;
            float unitsPerPixel = 1f / pixelsPerUnit;
            bool shift = offset != Vector2.zero;
            IList<UIVertex> generated = textGenerator.verts;
            for (int i = 0; i < generated.Count; i++)
            {
                UIVertex vertex = generated[i];
                vertex.position *= unitsPerPixel;
                if (shift)
                {
                    vertex.position.x += offset.x;
                    vertex.position.y += offset.y;
                }
                vertices.Add(vertex);
            }
            m_IgnoreFontRebuilds = false;
        }

        public virtual void ComputeHorizontalInput() {}
        public virtual void ComputeVerticalInput() {}
        public virtual float widthMin { get { return 0f; } }

        public virtual float widthPreferred
        {
            get
            {
                TextGenerationSettings settings = BuildGenerationSettings(Vector2.zero);
                return layoutTextGenerator.GetPreferredWidth(m_Text, settings) / pixelsPerUnit;
            }
        }

        public virtual float widthFlexible { get { return -1f; } }
        public virtual float heightMin { get { return 0f; } }

        public virtual float heightPreferred
        {
            get
            {
                TextGenerationSettings settings = BuildGenerationSettings(new Vector2(ownRect.rect.size.x, 0f));
                return layoutTextGenerator.GetPreferredHeight(m_Text, settings) / pixelsPerUnit;
            }
        }

        public virtual float heightFlexible { get { return -1f; } }
        public virtual int elementPriority { get { return 0; } }
    }
}
