// The base of everything a panel draws: a whole-pixel rectangle placed by a
// pivot, with colour, depth, an aspect lock and anchoring; it joins the
// nearest panel, records its changes and rebuilds or re-transforms its
// geometry when the panel's widget pass asks.
using System;
using NorvaEngine;

public class UIWidget : UIRectBase
{
    public Action onMoved;
    public Action<UIWidget, int, GrowList<Vector3>, GrowList<Vector2>, GrowList<Color32>> postFillCallback;
    public Func<Vector3, bool> hitTest;
    [NonSerialized] public UIPanel panel;
    [NonSerialized] public UIGeometryBuffer geometry = new UIGeometryBuffer();
    [NonSerialized] public UIDrawBatch drawBatch;
    [NonSerialized] public Vector3[] cornerBuffer = new Vector3[4];
    public Color color = Color.white;
    public UIPivot pivot = UIPivot.Center;
    public int width = 100;
    public int height = 100;
    public int depth;
    public bool fitCollider;
    public bool hideWhenOutside;
    public UIAspectMode aspectMode = UIAspectMode.Unlocked;
    public float aspectRatio = 1f;
    [NonSerialized] public bool rebuildVertices = true;
    [NonSerialized] public bool isPlaying = true;
    public Vector4 drawFractions = new Vector4(0f, 0f, 1f, 1f);
    [NonSerialized] public Matrix4x4 localToPanel;
    [NonSerialized] public bool alphaVisible = true;
    [NonSerialized] public bool insidePanel = true;
    [NonSerialized] public bool facingCamera = true;
    [NonSerialized] public float lastAlpha;
    [NonSerialized] public bool moved;
    [NonSerialized] public int alphaFrame = -1;
    [NonSerialized] public int matrixFrame = -1;
    [NonSerialized] public Vector3 lastCornerA;
    [NonSerialized] public Vector3 lastCornerB;

    static UIWidget()
    {
        UIMemberTable.AddHandler<UIWidget>(UIKitTexts.StartMessage, w => w.Start());
        UIMemberTable.AddHandler<UIWidget>(UIKitTexts.UpdateMessage, w => w.Update());
    }

    // Properties of the rectangle.

    public Vector2 pivotOffset { get { return UIMath.PivotToOffset(pivot); } }

    public int raycastDepth { get { return GetRaycastDepth(); } }

    public Vector3 localCenter
    {
        get
        {
            Vector3[] corners = GetLocalCorners();
            return Vector3.Lerp(corners[0], corners[2], 0.5f);
        }
    }

    public Vector3 worldCenter { get { return GetCachedTransform().TransformPoint(localCenter); } }

    public bool hasBoxCollider
    {
        get
        {
            Collider c = GetComponent<Collider>();
            if (c != null && c is BoxCollider)
                return true;
            return GetComponent<BoxCollider2D>() != null;
        }
    }

    public Vector2 relativeSize { get { return Vector2.one; } }

    public void SetColor(Color value)
    {
        if (color == value)
            return;
        bool alphaChanged = color.a != value.a;
        color = value;
        Invalidate(alphaChanged);
    }

    public override float GetAlpha() { return color.a; }

    public override void SetAlpha(float value)
    {
        if (color.a == value)
            return;
        color.a = value;
        Invalidate(true);
    }

    public void SetRawPivot(UIPivot value)
    {
        if (pivot == value)
            return;
        pivot = value;
        if (fitCollider)
            UITools.FitWidgetCollider(gameObject);
        MarkAsChanged();
    }

    public void SetDrawRegion(Vector4 value)
    {
        if (drawFractions == value)
            return;
        drawFractions = value;
        if (fitCollider)
            UITools.FitWidgetCollider(gameObject);
        MarkAsChanged();
    }

    // Derived widgets.

    public virtual void BuildGeometry(GrowList<Vector3> positions, GrowList<Vector2> texCoords, GrowList<Color32> colours) { }
    public virtual void SetBorder(Vector4 border) { }
    public virtual Vector4 GetBorder() { return Vector4.zero; }
    public virtual int GetMinHeight() { return 2; }
    public virtual int GetMinWidth() { return 2; }

    public virtual void SetShader(Shader shader) { Debug.LogError(GetType().Name + UIKitTexts.NoShaderOnWidget, this); }

    public virtual Shader GetShader()
    {
        Material material = GetMaterial();
        return material != null ? material.shader : null;
    }

    public virtual void SetMainTexture(Texture texture) { Debug.LogError(GetType().Name + UIKitTexts.NoTextureOnWidget, this); }

    public virtual Texture GetMainTexture()
    {
        Material material = GetMaterial();
        return material != null ? material.mainTexture : null;
    }

    public virtual void SetMaterial(Material material) { Debug.LogError(GetType().Name + UIKitTexts.NoMaterialOnWidget, this); }

    public virtual Material GetMaterial() { return null; }

    // The rectangle in local space.

    void LocalRect(out float x0, out float y0, out float x1, out float y1)
    {
        Vector2 p = pivotOffset;
        x0 = -p.x * width;
        y0 = -p.y * height;
        x1 = x0 + width;
        y1 = y0 + height;
    }

    public override Vector3[] GetLocalCorners()
    {
        float x0, y0, x1, y1;
        LocalRect(out x0, out y0, out x1, out y1);
        cornerBuffer[0] = new Vector3(x0, y0, 0f);
        cornerBuffer[1] = new Vector3(x0, y1, 0f);
        cornerBuffer[2] = new Vector3(x1, y1, 0f);
        cornerBuffer[3] = new Vector3(x1, y0, 0f);
        return cornerBuffer;
    }

    public override Vector3[] GetWorldCorners()
    {
        float x0, y0, x1, y1;
        LocalRect(out x0, out y0, out x1, out y1);
        Transform t = GetCachedTransform();
        cornerBuffer[0] = t.TransformPoint(x0, y0, 0f);
        cornerBuffer[1] = t.TransformPoint(x0, y1, 0f);
        cornerBuffer[2] = t.TransformPoint(x1, y1, 0f);
        cornerBuffer[3] = t.TransformPoint(x1, y0, 0f);
        return cornerBuffer;
    }

    public override Vector3[] GetSideMidpoints(Transform relativeTo)
    {
        float x0, y0, x1, y1;
        LocalRect(out x0, out y0, out x1, out y1);
        float cx = (x0 + x1) * 0.5f;
        float cy = (y0 + y1) * 0.5f;
        Transform t = GetCachedTransform();
        cornerBuffer[0] = t.TransformPoint(x0, cy, 0f);
        cornerBuffer[1] = t.TransformPoint(cx, y1, 0f);
        cornerBuffer[2] = t.TransformPoint(x1, cy, 0f);
        cornerBuffer[3] = t.TransformPoint(cx, y0, 0f);
        if (relativeTo != null)
            for (int i = 0; i < 4; ++i)
                cornerBuffer[i] = relativeTo.InverseTransformPoint(cornerBuffer[i]);
        return cornerBuffer;
    }

    public virtual Vector4 GetDrawRegion()
    {
        float x0, y0, x1, y1;
        LocalRect(out x0, out y0, out x1, out y1);
        Vector4 f = drawFractions;
        return new Vector4(f.x == 0f ? x0 : Mathf.Lerp(x0, x1, f.x), f.y == 0f ? y0 : Mathf.Lerp(y0, y1, f.y),
                           f.z == 1f ? x1 : Mathf.Lerp(x0, x1, f.z), f.w == 1f ? y1 : Mathf.Lerp(y0, y1, f.w));
    }

    public virtual Vector2 GetLocalSize()
    {
        Vector3[] corners = GetLocalCorners();
        return corners[2] - corners[0];
    }

    // Size and placement.

    public void SetWidth(int w)
    {
        w = Math.Max(w, GetMinWidth());
        if (w == width || aspectMode == UIAspectMode.WidthFromHeight)
            return;
        if (!IsAnchoredHorizontally())
        {
            SetDimensions(w, height);
            return;
        }
        if (leftAnchor.target && rightAnchor.target)
        {
            if (pivot == UIPivot.TopLeft || pivot == UIPivot.Left || pivot == UIPivot.BottomLeft)
                UIMath.MoveEdges(this, 0f, 0f, w - width, 0f);
            else if (pivot == UIPivot.TopRight || pivot == UIPivot.Right || pivot == UIPivot.BottomRight)
                UIMath.MoveEdges(this, width - w, 0f, 0f, 0f);
            else
            {
                int d = w - width;
                d = d - (d & 1);
                if (d != 0)
                    UIMath.MoveEdges(this, -d / 2, 0f, d / 2, 0f);
            }
        }
        else if (leftAnchor.target)
            UIMath.MoveEdges(this, 0f, 0f, w - width, 0f);
        else
            UIMath.MoveEdges(this, width - w, 0f, 0f, 0f);
    }

    public void SetHeight(int h)
    {
        h = Math.Max(h, GetMinHeight());
        if (h == height || aspectMode == UIAspectMode.HeightFromWidth)
            return;
        if (!IsAnchoredVertically())
        {
            SetDimensions(width, h);
            return;
        }
        if (bottomAnchor.target && topAnchor.target)
        {
            if (pivot == UIPivot.BottomLeft || pivot == UIPivot.Bottom || pivot == UIPivot.BottomRight)
                UIMath.MoveEdges(this, 0f, 0f, 0f, h - height);
            else if (pivot == UIPivot.TopLeft || pivot == UIPivot.Top || pivot == UIPivot.TopRight)
                UIMath.MoveEdges(this, 0f, height - h, 0f, 0f);
            else
            {
                int d = h - height;
                d = d - (d & 1);
                if (d != 0)
                    UIMath.MoveEdges(this, 0f, -d / 2, 0f, d / 2);
            }
        }
        else if (bottomAnchor.target)
            UIMath.MoveEdges(this, 0f, 0f, 0f, h - height);
        else
            UIMath.MoveEdges(this, 0f, height - h, 0f, 0f);
    }

    public void SetDimensions(int w, int h)
    {
        if (w == width && h == height)
            return;
        width = w;
        height = h;
        if (aspectMode == UIAspectMode.HeightFromWidth)
            height = Mathf.RoundToInt(w / aspectRatio);
        else if (aspectMode == UIAspectMode.WidthFromHeight)
            width = Mathf.RoundToInt(h * aspectRatio);
        else
            aspectRatio = (float)w / h;
        moved = true;
        if (fitCollider)
            UITools.FitWidgetCollider(gameObject);
        MarkAsChanged();
    }

    public void SetPivot(UIPivot p)
    {
        if (p == pivot)
            return;
        Vector3 a = GetWorldCorners()[0];
        Transform t = GetCachedTransform();
        float z = t.localPosition.z;
        pivot = p;
        changed = true;
        Vector3 b = GetWorldCorners()[0];
        t.position = t.position + new Vector3(a.x - b.x, a.y - b.y, 0f);
        Vector3 local = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(local.x), Mathf.Round(local.y), z);
    }

    public override void PlaceRect(float x, float y, float w, float h)
    {
        Vector2 p = pivotOffset;
        float cx = Mathf.Lerp(x, x + w, p.x);
        float cy = Mathf.Lerp(y, y + h, p.y);
        int fw = Mathf.FloorToInt(w + 0.5f);
        int fh = Mathf.FloorToInt(h + 0.5f);
        if (p.x == 0.5f)
            fw = (fw >> 1) << 1;
        if (p.y == 0.5f)
            fh = (fh >> 1) << 1;
        Transform t = GetCachedTransform();
        Vector3 position = t.localPosition;
        position.x = Mathf.Floor(cx + 0.5f);
        position.y = Mathf.Floor(cy + 0.5f);
        fw = Math.Max(fw, GetMinWidth());
        fh = Math.Max(fh, GetMinHeight());
        t.localPosition = position;
        SetWidth(fw);
        SetHeight(fh);
        if (IsAnchored())
            RetargetAnchors(x, y, w, h);
    }

    static float LerpU(float a, float b, float t) { return a * (1f - t) + b * t; }

    float HorizontalEdge(UIAnchorPoint anchor, Transform up)
    {
        Vector3[] sides = anchor.GetTargetSides(up);
        if (sides != null)
            return LerpU(sides[0].x, sides[2].x, anchor.relative) + anchor.absolute;
        return GetLocalPosition(anchor, up).x + anchor.absolute;
    }

    float VerticalEdge(UIAnchorPoint anchor, Transform up)
    {
        Vector3[] sides = anchor.GetTargetSides(up);
        if (sides != null)
            return LerpU(sides[3].y, sides[1].y, anchor.relative) + anchor.absolute;
        return GetLocalPosition(anchor, up).y + anchor.absolute;
    }

    public override void ApplyAnchors()
    {
        Transform t = GetCachedTransform();
        Transform up = t.parent;
        Vector3 pos = t.localPosition;
        Vector2 p = pivotOffset;
        float lt, bt, rt, tt;
        if (leftAnchor.target == bottomAnchor.target && leftAnchor.target == rightAnchor.target &&
            leftAnchor.target == topAnchor.target)
        {
            Vector3[] sides = leftAnchor.GetTargetSides(up);
            if (sides != null)
            {
                lt = LerpU(sides[0].x, sides[2].x, leftAnchor.relative) + leftAnchor.absolute;
                rt = LerpU(sides[0].x, sides[2].x, rightAnchor.relative) + rightAnchor.absolute;
                bt = LerpU(sides[3].y, sides[1].y, bottomAnchor.relative) + bottomAnchor.absolute;
                tt = LerpU(sides[3].y, sides[1].y, topAnchor.relative) + topAnchor.absolute;
                facingCamera = true;
            }
            else
            {
                Vector3 q = GetLocalPosition(leftAnchor, up);
                lt = q.x + leftAnchor.absolute;
                bt = q.y + bottomAnchor.absolute;
                rt = q.x + rightAnchor.absolute;
                tt = q.y + topAnchor.absolute;
                facingCamera = !hideWhenOutside || q.z >= 0f;
            }
        }
        else
        {
            facingCamera = true;
            lt = leftAnchor.target ? HorizontalEdge(leftAnchor, up) : pos.x - p.x * width;
            rt = rightAnchor.target ? HorizontalEdge(rightAnchor, up) : pos.x - p.x * width + width;
            bt = bottomAnchor.target ? VerticalEdge(bottomAnchor, up) : pos.y - p.y * height;
            tt = topAnchor.target ? VerticalEdge(topAnchor, up) : pos.y - p.y * height + height;
        }
        Vector3 next = new Vector3(Mathf.Lerp(lt, rt, p.x), Mathf.Lerp(bt, tt, p.y), pos.z);
        int w = Mathf.FloorToInt(rt - lt + 0.5f);
        int h = Mathf.FloorToInt(tt - bt + 0.5f);
        if (aspectMode != UIAspectMode.Unlocked && aspectRatio != 0f)
        {
            if (aspectMode == UIAspectMode.WidthFromHeight)
                w = Mathf.RoundToInt(h * aspectRatio);
            else
                h = Mathf.RoundToInt(w / aspectRatio);
        }
        w = Math.Max(w, GetMinWidth());
        h = Math.Max(h, GetMinHeight());
        if ((pos - next).sqrMagnitude > 0.001f)
        {
            t.localPosition = next;
            if (facingCamera)
                changed = true;
        }
        if (w != width || h != height)
        {
            width = w;
            height = h;
            if (facingCamera)
                changed = true;
            if (fitCollider)
                UITools.FitWidgetCollider(gameObject);
        }
    }

    public virtual void MakePixelPerfect()
    {
        Transform t = GetCachedTransform();
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(p.x), Mathf.Round(p.y), Mathf.Round(p.z));
        Vector3 s = t.localScale;
        t.localScale = new Vector3(Mathf.Sign(s.x), Mathf.Sign(s.y), 1f);
    }

    public virtual void UpgradeFromScale()
    {
        Vector3 s = GetCachedTransform().localScale;
        width = Math.Abs(Mathf.RoundToInt(s.x));
        height = Math.Abs(Mathf.RoundToInt(s.y));
        UITools.FitWidgetCollider(gameObject, true);
    }

    public int GetRaycastDepth()
    {
        if (panel == null)
            AttachToPanel();
        return panel != null ? depth + panel.depth * 1000 : depth;
    }

    public Bounds GetBounds(Transform relativeTo)
    {
        if (relativeTo == null)
        {
            Vector3[] corners = GetLocalCorners();
            Bounds b = new Bounds(corners[0], Vector3.zero);
            for (int i = 1; i < 4; ++i)
                b.Encapsulate(corners[i]);
            return b;
        }
        Matrix4x4 m = relativeTo.worldToLocalMatrix;
        Vector3[] world = GetWorldCorners();
        Bounds bounds = new Bounds(m.MultiplyPoint3x4(world[0]), Vector3.zero);
        for (int i = 1; i < 4; ++i)
            bounds.Encapsulate(m.MultiplyPoint3x4(world[i]));
        return bounds;
    }

    public void RefitCollider()
    {
        if (UITools.IsActiveAndEnabled(this))
            UITools.FitWidgetCollider(gameObject);
    }

    // Panel membership and change tracking.

    public UIPanel AttachToPanel()
    {
        if (started && panel == null && enabled && UITools.IsActiveInHierarchy(gameObject))
        {
            panel = UIPanel.FindForTransform(GetCachedTransform(), true, GetCachedGameObject().layer);
            if (panel != null)
            {
                parentFound = false;
                panel.AddWidget(this);
                AdoptPanelLayer();
                Invalidate(true);
            }
        }
        return panel;
    }

    public void DetachFromPanel()
    {
        if (panel != null)
        {
            panel.RemoveWidget(this);
            panel = null;
        }
    }

    public void AdoptPanelLayer()
    {
        if (panel != null && panel.gameObject.layer != GetCachedGameObject().layer)
        {
            Debug.LogWarning(UIKitTexts.WidgetLayerChanged, this);
            cachedGameObject.layer = panel.gameObject.layer;
        }
    }

    public override void OnParentChanged()
    {
        base.OnParentChanged();
        if (panel != null)
        {
            UIPanel other = UIPanel.FindForTransform(GetCachedTransform(), true, GetCachedGameObject().layer);
            if (other != panel)
            {
                DetachFromPanel();
                AttachToPanel();
            }
        }
    }

    public void SetDepth(int d)
    {
        if (d == depth)
            return;
        if (panel != null)
            panel.RemoveWidget(this);
        depth = d;
        if (panel != null)
        {
            panel.AddWidget(this);
            if (!Application.isPlaying)
            {
                panel.SortWidgets();
                panel.rebuildAll = true;
            }
        }
    }

    public virtual void MarkAsChanged()
    {
        if (!UITools.IsActiveAndEnabled(this))
            return;
        changed = true;
        if (panel != null && enabled && UITools.IsActiveInHierarchy(gameObject) && !isPlaying)
        {
            RequestBatchRefill();
            AdoptPanelLayer();
        }
    }

    public void RequestBatchRefill()
    {
        if (drawBatch != null)
            drawBatch.geometryStale = true;
        else if (IsVisible() && HasVertices())
            AttachToPanel();
    }

    public override void Invalidate(bool includeChildren)
    {
        changed = true;
        alphaFrame = -1;
        if (panel != null)
        {
            bool inside = hideWhenOutside || panel.HasSoftClipChain() ? panel.IsVisible(this) : true;
            int frame = Time.frameCount;
            StoreVisibility(GetChainAlpha(frame) > 0.001f, inside);
            RecomputeFinalAlpha(frame);
            if (includeChildren)
                base.Invalidate(true);
        }
    }

    public sealed override float GetFinalAlpha(int frame)
    {
        if (frame != alphaFrame)
        {
            alphaFrame = frame;
            RecomputeFinalAlpha(frame);
        }
        return finalAlpha;
    }

    public void RecomputeFinalAlpha(int frame)
    {
        if (!alphaVisible || !facingCamera)
        {
            finalAlpha = 0f;
            return;
        }
        UIRectBase up = GetParent();
        finalAlpha = !ReferenceEquals(up, null) ? color.a * up.GetFinalAlpha(frame) : color.a;
    }

    public float GetChainAlpha(int frame)
    {
        UIRectBase up = GetParent();
        return !ReferenceEquals(up, null) ? color.a * up.GetFinalAlpha(frame) : color.a;
    }

    public bool IsVisible()
    {
        return insidePanel && alphaVisible && facingCamera && finalAlpha > 0.001f && enabledAndActive;
    }

    public bool HasVertices() { return geometry != null && geometry.positions.count > 0; }

    public bool StoreVisibility(bool visibleByAlpha, bool visibleByPanel)
    {
        if (alphaVisible == visibleByAlpha && insidePanel == visibleByPanel)
            return false;
        changed = true;
        alphaVisible = visibleByAlpha;
        insidePanel = visibleByPanel;
        return true;
    }

    void RefreshLocalToPanel(int frame)
    {
        Transform t = GetCachedTransform();
        localToPanel = panel.worldToLocal * t.localToWorldMatrix;
        matrixFrame = frame;
    }

    public bool CheckMoved(int frame)
    {
        if (!moved && !panel.staticWidgets)
        {
            Transform t = GetCachedTransform();
            if (t.hasChanged)
            {
                t.hasChanged = false;
                RefreshLocalToPanel(frame);
                float x0, y0, x1, y1;
                LocalRect(out x0, out y0, out x1, out y1);
                Vector3 a = localToPanel.MultiplyPoint3x4(new Vector3(x0, y0, 0f));
                Vector3 b = localToPanel.MultiplyPoint3x4(new Vector3(x1, y1, 0f));
                if ((lastCornerA - a).sqrMagnitude > 0.000001f || (lastCornerB - b).sqrMagnitude > 0.000001f)
                {
                    moved = true;
                    lastCornerA = a;
                    lastCornerB = b;
                }
            }
        }
        if (moved && onMoved != null)
            onMoved();
        return moved || changed;
    }

    public bool RefreshGeometry(int frame)
    {
        float fa = GetFinalAlpha(frame);
        if (alphaVisible && lastAlpha != fa)
            changed = true;
        lastAlpha = fa;
        bool result = false;
        if (changed)
        {
            changed = false;
            if (!alphaVisible || fa <= 0.001f || GetShader() == null)
            {
                if (geometry.HasGeometry())
                {
                    if (rebuildVertices)
                        geometry.Reset();
                    result = true;
                }
            }
            else
            {
                bool had = geometry.HasGeometry();
                if (rebuildVertices)
                {
                    geometry.Reset();
                    BuildGeometry(geometry.positions, geometry.texCoords, geometry.colours);
                }
                if (!geometry.HasGeometry())
                    return had;
                if (matrixFrame != frame)
                    RefreshLocalToPanel(frame);
                geometry.TransformToPanel(localToPanel);
                result = true;
            }
        }
        else if (moved && geometry.HasGeometry())
        {
            if (matrixFrame != frame)
                RefreshLocalToPanel(frame);
            geometry.TransformToPanel(localToPanel);
            result = true;
        }
        moved = false;
        return result;
    }

    public void AppendToBatch(GrowList<Vector3> positions, GrowList<Vector2> texCoords, GrowList<Color32> colours,
                              GrowList<Vector3> normals, GrowList<Vector4> tangents)
    {
        geometry.AppendTo(positions, texCoords, colours, normals, tangents);
    }

    public static int CompareDepth(UIWidget a, UIWidget b)
    {
        if (a.depth < b.depth)
            return -1;
        if (a.depth > b.depth)
            return 1;
        Material ma = a.GetMaterial();
        Material mb = b.GetMaterial();
        if (ma == mb)
            return 0;
        if (ma == null)
            return -1;
        if (mb == null)
            return 1;
        return ma.GetInstanceID() < mb.GetInstanceID() ? -1 : 1;
    }

    public static int CompareFull(UIWidget a, UIWidget b)
    {
        int byPanel = UIPanel.ComparePanels(a.panel, b.panel);
        return byPanel != 0 ? byPanel : CompareDepth(a, b);
    }

    // Life cycle.

    public virtual void Awake()
    {
        cachedGameObject = gameObject;
        isPlaying = Application.isPlaying;
    }

    public override void Initialize()
    {
        base.Initialize();
        DetachFromPanel();
        moved = true;
        if (width == 100 && height == 100 && GetCachedTransform().localScale.magnitude > 8f)
        {
            UpgradeFromScale();
            cachedTransform.localScale = Vector3.one;
        }
        Update();
    }

    public override void StartHook() { AttachToPanel(); }

    public override void PerFrameUpdate()
    {
        if (panel == null)
            AttachToPanel();
    }

    public override void OnDisable()
    {
        DetachFromPanel();
        base.OnDisable();
    }

    public virtual void OnDestroy()
    {
        destroyed = true;
        enabledAndActive = false;
        DetachFromPanel();
    }

    public virtual void OnApplicationPause(bool paused)
    {
        if (!paused)
            MarkAsChanged();
    }
}
