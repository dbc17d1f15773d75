// The base of everything the UI module draws: colour and material of one rect,
// three dirty marks that queue work with the canvas rebuild registry, and the
// vertex fill that hands the canvas renderer its geometry in the graphic pass.
using System;
using System.Collections.Generic;
using NorvaEngine.EventSystems;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    public abstract class Graphic : UIBehaviourBase, ICanvasElement
    {
        static Material s_DefaultMaterial;
        protected static Texture2D s_WhiteTexture;
        static readonly ObjectRecycler<List<UIVertex>> s_VertexListPool = new ObjectRecycler<List<UIVertex>>(
            l => { if (l.Capacity < 300) l.Capacity = 300; }, l => l.Clear());

        [SerializeField] protected Material m_Material;
        RectTransform m_RectTransform;
        CanvasRenderer m_CanvasRenderer;
        Canvas m_Canvas;
        NorvaAction m_OnLayoutDirty;
        NorvaAction m_OnVerticesDirty;
        NorvaAction m_OnMaterialDirty;
        [NonSerialized] readonly FadeRunner<ColorFade> m_ColorTweenRunner;
        [SerializeField] Color m_Color = Color.white;
        [NonSerialized] bool m_VerticesDirty;
        [NonSerialized] bool m_MaterialDirty;

        protected Graphic()
        {
            if (m_ColorTweenRunner == null)
                m_ColorTweenRunner = new FadeRunner<ColorFade>();
            m_ColorTweenRunner.Init(this);
        }

        public static Material canvasDefaultMaterial
        {
            get
            {
                if (s_DefaultMaterial == null)
                    s_DefaultMaterial = Canvas.GetDefaultCanvasMaterial();
                return s_DefaultMaterial;
            }
        }

        public Color color
        {
            get { return m_Color; }
            set
            {
                if (ChangedValue.Set(ref m_Color, value))
                    MarkVerticesDirty();
            }
        }

        public int depth { get { return targetRenderer.absoluteDepth; } }

        public RectTransform ownRect
        {
            get
            {
                if (ReferenceEquals(m_RectTransform, null))
                    m_RectTransform = GetComponent<RectTransform>();
                return m_RectTransform;
            }
        }

        public Canvas canvas
        {
            get
            {
                if (m_Canvas == null)
                    FindCanvas();
                return m_Canvas;
            }
        }

        public CanvasRenderer targetRenderer
        {
            get
            {
                if (ReferenceEquals(m_CanvasRenderer, null))
                    m_CanvasRenderer = GetComponent<CanvasRenderer>();
                return m_CanvasRenderer;
            }
        }

        public virtual Material fallbackMaterial { get { return canvasDefaultMaterial; } }

        public virtual Material material
        {
            get { return m_Material != null ? m_Material : fallbackMaterial; }
            set
            {
                if (m_Material == value)
                    return;
                m_Material = value;
                MarkMaterialDirty();
            }
        }

        public virtual Material renderMaterial
        {
            get
            {
                Material current = material;
                List<Component> components = PooledComponentLists.Take();
                GetComponents(typeof(IMaterialFilter), components);
                for (int i = 0; i < components.Count; i++)
                    current = ((IMaterialFilter)components[i]).FilterMaterial(current);
                PooledComponentLists.Return(components);
                return current;
            }
        }

        public virtual Texture drawTexture { get { return s_WhiteTexture; } }

        void FindCanvas()
        {
            List<Canvas> canvases = PooledCanvasLists.Take();
            gameObject.GetComponentsInParent(false, canvases);
            if (canvases.Count > 0)
                m_Canvas = canvases[0];
            PooledCanvasLists.Return(canvases);
        }

        public void AddLayoutDirtyCallback(NorvaAction action) { m_OnLayoutDirty = (NorvaAction)Delegate.Combine(m_OnLayoutDirty, action); }
        public void RemoveLayoutDirtyCallback(NorvaAction action) { m_OnLayoutDirty = (NorvaAction)Delegate.Remove(m_OnLayoutDirty, action); }
        public void AddVerticesDirtyCallback(NorvaAction action) { m_OnVerticesDirty = (NorvaAction)Delegate.Combine(m_OnVerticesDirty, action); }
        public void RemoveVerticesDirtyCallback(NorvaAction action) { m_OnVerticesDirty = (NorvaAction)Delegate.Remove(m_OnVerticesDirty, action); }
        public void AddMaterialDirtyCallback(NorvaAction action) { m_OnMaterialDirty = (NorvaAction)Delegate.Combine(m_OnMaterialDirty, action); }
        public void RemoveMaterialDirtyCallback(NorvaAction action) { m_OnMaterialDirty = (NorvaAction)Delegate.Remove(m_OnMaterialDirty, action); }

        public virtual void MarkAllDirty()
        {
            MarkLayoutDirty();
            MarkVerticesDirty();
            MarkMaterialDirty();
        }

        public virtual void MarkLayoutDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuildEntry.RequestLayout(ownRect);
            if (m_OnLayoutDirty != null)
                m_OnLayoutDirty();
        }

        public virtual void MarkVerticesDirty()
        {
            if (!IsActive())
                return;
            m_VerticesDirty = true;
            CanvasRebuildRegistry.QueueGraphicRebuild(this);
            if (m_OnVerticesDirty != null)
                m_OnVerticesDirty();
        }

        public virtual void MarkMaterialDirty()
        {
            if (!IsActive())
                return;
            m_MaterialDirty = true;
            CanvasRebuildRegistry.QueueGraphicRebuild(this);
            if (m_OnMaterialDirty != null)
                m_OnMaterialDirty();
        }

        public virtual void RebuildPhase(CanvasUpdatePhase phase)
        {
            if (phase != CanvasUpdatePhase.RenderPre)
                return;
            if (m_VerticesDirty)
            {
                RefreshGeometry();
                m_VerticesDirty = false;
            }
            if (m_MaterialDirty)
            {
                RefreshMaterial();
                m_MaterialDirty = false;
            }
        }

        protected virtual void RefreshGeometry()
        {
            List<UIVertex> vertices = s_VertexListPool.Take();
            RectTransform rectTransform = ownRect;
            if (rectTransform != null)
            {
                Rect rect = rectTransform.rect;
                if (rect.width >= 0f && rect.height >= 0f)
                    FillVertices(vertices);
            }
            List<Component> components = PooledComponentLists.Take();
            GetComponents(typeof(IVertexFilter), components);
            for (int i = 0; i < components.Count; i++)
                ((IVertexFilter)components[i]).FilterVertices(vertices);
            PooledComponentLists.Return(components);
            targetRenderer.SetVertices(vertices);
            s_VertexListPool.Return(vertices);
        }

        protected virtual void RefreshMaterial()
        {
            if (!IsActive())
                return;
            targetRenderer.SetMaterial(renderMaterial, drawTexture);
        }

        protected virtual void FillVertices(List<UIVertex> vertices)
        {
            Rect r = PixelSnappedRect();
            float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
            UIVertex vertex = UIVertex.simpleVert;
            vertex.color = color;
            vertex.position = new Vector3(x0, y0);
            vertex.uv0 = new Vector2(0f, 0f);
            vertices.Add(vertex);
            vertex.position = new Vector3(x0, y1);
            vertex.uv0 = new Vector2(0f, 1f);
            vertices.Add(vertex);
            vertex.position = new Vector3(x1, y1);
            vertex.uv0 = new Vector2(1f, 1f);
            vertices.Add(vertex);
            vertex.position = new Vector3(x1, y0);
            vertex.uv0 = new Vector2(1f, 0f);
            vertices.Add(vertex);
        }

        public virtual bool HitTest(Vector2 screenPoint, Camera eventCamera)
        {
            Transform t = transform;
            List<Component> components = PooledComponentLists.Take();
            bool ignoreParentGroups = false;
            while (t != null)
            {
                t.GetComponents(components);
                for (int i = 0; i < components.Count; i++)
                {
                    ICanvasRaycastFilter gate = components[i] as ICanvasRaycastFilter;
                    if (gate == null)
                        continue;
                    bool test = true;
                    CanvasGroup group = components[i] as CanvasGroup;
                    if (group != null)
                    {
                        if (ignoreParentGroups)
                            test = false;
                        else if (group.ignoreParentGroups)
                            ignoreParentGroups = true;
                    }
                    if (test && !gate.IsRaycastLocationValid(screenPoint, eventCamera))
                    {
                        PooledComponentLists.Return(components);
                        return false;
                    }
                }
                t = t.parent;
            }
            PooledComponentLists.Return(components);
            return true;
        }

        public Vector2 PixelSnapPoint(Vector2 point)
        {
            Canvas c = canvas;
            if (c == null || !c.pixelPerfect)
                return point;
            return RectTransformUtility.PixelAdjustPoint(point, transform, c);
        }

        public Rect PixelSnappedRect()
        {
            Canvas c = canvas;
            if (c == null || !c.pixelPerfect)
                return ownRect.rect;
            return RectTransformUtility.PixelAdjustRect(ownRect, c);
        }

        public virtual void ResizeToNative() {}

        public void FadeColor(Color targetColor, float duration, bool useUnscaledTime, bool useAlpha)
        {
            FadeColor(targetColor, duration, useUnscaledTime, useAlpha, true);
        }

        public void FadeColor(Color targetColor, float duration, bool useUnscaledTime, bool useAlpha, bool useRGB)
        {
            CanvasRenderer target = targetRenderer;
            if (target == null || (!useRGB && !useAlpha))
                return;
            if (target.GetColor().Equals(targetColor))
                return;
            ColorFadeMode mode = useRGB && useAlpha ? ColorFadeMode.All : (useRGB ? ColorFadeMode.RGB : ColorFadeMode.Alpha);
            ColorFade fade = new ColorFade();
            fade.duration = duration;
            fade.startColor = target.GetColor();
            fade.targetColor = targetColor;
            fade.AddCallback(target.SetColor);
            fade.useUnscaledTime = useUnscaledTime;
            fade.fadeMode = mode;
            m_ColorTweenRunner.StartFade(fade);
        }

        public void FadeAlpha(float alpha, float duration, bool useUnscaledTime)
        {
            FadeColor(ColorFromAlpha(alpha), duration, useUnscaledTime, true, false);
        }

        static Color ColorFromAlpha(float alpha) { return new Color(0f, 0f, 0f, alpha); }

        Transform ICanvasElement.transform { get { return transform; } }

        public bool IsGone() { return IsDestroyed(); }

        protected override void OnEnable()
        {
            base.OnEnable();
            FindCanvas();
            CanvasGraphicTable.AddGraphic(m_Canvas, this);
            if (s_WhiteTexture == null)
                s_WhiteTexture = Texture2D.whiteTexture;
            MarkAllDirty();
            NotifySiblingListeners();
        }

        protected override void OnDisable()
        {
            CanvasGraphicTable.RemoveGraphic(m_Canvas, this);
            CanvasRebuildRegistry.DequeueElement(this);
            if (targetRenderer != null)
                targetRenderer.Clear();
            LayoutRebuildEntry.RequestLayout(ownRect);
            NotifySiblingListeners();
            base.OnDisable();
        }

        void NotifySiblingListeners()
        {
            List<Component> components = PooledComponentLists.Take();
            GetComponents(typeof(ISiblingGraphicListener), components);
            for (int i = 0; i < components.Count; i++)
                ((ISiblingGraphicListener)components[i]).OnSiblingGraphicChanged();
            PooledComponentLists.Return(components);
        }

        protected override void OnRectTransformDimensionsChange()
        {
            if (!gameObject.activeInHierarchy)
                return;
            if (CanvasRebuildRegistry.InLayoutPass())
            {
                MarkVerticesDirty();
                return;
            }
            MarkVerticesDirty();
            MarkLayoutDirty();
        }

        protected override void OnBeforeTransformParentChanged()
        {
            CanvasGraphicTable.RemoveGraphic(m_Canvas, this);
            LayoutRebuildEntry.RequestLayout(ownRect);
        }

        protected override void OnTransformParentChanged()
        {
            if (!IsActive())
                return;
            FindCanvas();
            CanvasGraphicTable.AddGraphic(m_Canvas, this);
            MarkAllDirty();
        }

        protected override void OnDidApplyAnimationProperties() { MarkAllDirty(); }
    }
}
