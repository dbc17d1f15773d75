// Sets its root canvas's scale factor and reference pixels per unit every
// frame: a fixed scale, a scale relative to a design resolution, or one that
// keeps physical sizes from the screen's dots per inch. The canvas is written
// only when a value changes, so a steady screen costs two comparisons a frame.
using System;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class CanvasScaleAdapter : UIBehaviourBase
    {
        const int kWorldSpace = 2;

        [NonSerialized] Canvas m_Canvas;
        [SerializeField] protected CanvasScaleMode m_ScaleMode = CanvasScaleMode.FixedPixelSize;
        [SerializeField] protected float m_SpritePixelsPerUnit = 100f;
        [SerializeField] protected float m_FixedScale = 1f;
        [SerializeField] protected Vector2 m_DesignResolution = new Vector2(800f, 600f);
        [SerializeField] protected ScreenMatchRule m_MatchRule = ScreenMatchRule.BlendWidthHeight;
        [SerializeField] protected float m_WidthHeightBlend = 0f;
        [SerializeField] protected PhysicalLengthUnit m_LengthUnit = PhysicalLengthUnit.Points;
        [SerializeField] protected float m_FallbackDpi = 96f;
        [SerializeField] protected float m_SpriteDpi = 96f;
        [SerializeField] protected float m_WorldPixelsPerUnit = 1f;
        [NonSerialized] float m_LastScaleFactor = 1f;
        [NonSerialized] float m_LastPixelsPerUnit = 100f;

        public CanvasScaleMode scaleMode { get { return m_ScaleMode; } set { m_ScaleMode = value; } }
        public float spritePixelsPerUnit { get { return m_SpritePixelsPerUnit; } set { m_SpritePixelsPerUnit = value; } }
        public float fixedScale { get { return m_FixedScale; } set { m_FixedScale = value; } }
        public Vector2 designResolution { get { return m_DesignResolution; } set { m_DesignResolution = value; } }
        public ScreenMatchRule matchRule { get { return m_MatchRule; } set { m_MatchRule = value; } }
        public float widthHeightBlend { get { return m_WidthHeightBlend; } set { m_WidthHeightBlend = value; } }
        public PhysicalLengthUnit lengthUnit { get { return m_LengthUnit; } set { m_LengthUnit = value; } }
        public float fallbackDpi { get { return m_FallbackDpi; } set { m_FallbackDpi = value; } }
        public float spriteDpi { get { return m_SpriteDpi; } set { m_SpriteDpi = value; } }
        public float worldPixelsPerUnit { get { return m_WorldPixelsPerUnit; } set { m_WorldPixelsPerUnit = value; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_Canvas = GetComponent<Canvas>();
            ApplyScaling();
        }

        protected override void OnDisable()
        {
            PushScaleFactor(1f);
            PushPixelsPerUnit(100f);
            base.OnDisable();
        }

        protected virtual void Update() { ApplyScaling(); }

        protected virtual void ApplyScaling()
        {
            if (m_Canvas == null || !m_Canvas.isRootCanvas)
                return;
            if ((int)m_Canvas.renderMode == kWorldSpace)
            {
                ApplyWorldScaling();
                return;
            }
            switch (m_ScaleMode)
            {
                case CanvasScaleMode.FixedPixelSize: ApplyFixedPixelScaling(); break;
                case CanvasScaleMode.ScreenSizeRelative: ApplyScreenRelativeScaling(); break;
                case CanvasScaleMode.FixedPhysicalSize: ApplyPhysicalScaling(); break;
            }
        }

        protected virtual void ApplyWorldScaling()
        {
            PushScaleFactor(m_WorldPixelsPerUnit);
            PushPixelsPerUnit(m_SpritePixelsPerUnit);
        }

        protected virtual void ApplyFixedPixelScaling()
        {
            PushScaleFactor(m_FixedScale);
            PushPixelsPerUnit(m_SpritePixelsPerUnit);
        }

        protected virtual void ApplyScreenRelativeScaling()
        {
            Vector2 screen = new Vector2(Screen.width, Screen.height);
            float scale = 0f;
            switch (m_MatchRule)
            {
                case ScreenMatchRule.BlendWidthHeight:
                {
                    float logWidth = Mathf.Log(screen.x / m_DesignResolution.x, 2f);
                    float logHeight = Mathf.Log(screen.y / m_DesignResolution.y, 2f);
                    scale = Mathf.Pow(2f, Mathf.Lerp(logWidth, logHeight, m_WidthHeightBlend));
                    break;
                }
                case ScreenMatchRule.UseSmallerRatio:
                    scale = Mathf.Min(screen.x / m_DesignResolution.x, screen.y / m_DesignResolution.y);
                    break;
                case ScreenMatchRule.UseLargerRatio:
                    scale = Mathf.Max(screen.x / m_DesignResolution.x, screen.y / m_DesignResolution.y);
                    break;
            }
            PushScaleFactor(scale);
            PushPixelsPerUnit(m_SpritePixelsPerUnit);
        }

        protected virtual void ApplyPhysicalScaling()
        {
            float dpi = Screen.dpi;
            if (dpi == 0f)
                dpi = m_FallbackDpi;
            float unitsPerInch = UnitsPerInch(m_LengthUnit);
            PushScaleFactor(dpi / unitsPerInch);
            PushPixelsPerUnit(m_SpritePixelsPerUnit * unitsPerInch / m_SpriteDpi);
        }

        static float UnitsPerInch(PhysicalLengthUnit unit)
        {
            switch (unit)
            {
                case PhysicalLengthUnit.Centimeters: return 2.54f;
                case PhysicalLengthUnit.Millimeters: return 25.4f;
                case PhysicalLengthUnit.Inches: return 1f;
                case PhysicalLengthUnit.Points: return 72f;
                case PhysicalLengthUnit.Picas: return 6f;
                default: return 1f;
            }
        }

        protected void PushScaleFactor(float scale)
        {
            if (scale == m_LastScaleFactor)
                return;
            m_Canvas.scaleFactor = scale;
            m_LastScaleFactor = scale;
        }

        protected void PushPixelsPerUnit(float pixelsPerUnit)
        {
            if (pixelsPerUnit == m_LastPixelsPerUnit)
                return;
            m_Canvas.referencePixelsPerUnit = pixelsPerUnit;
            m_LastPixelsPerUnit = pixelsPerUnit;
        }
    }
}
