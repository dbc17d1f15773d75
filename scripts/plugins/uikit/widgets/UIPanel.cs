// The component that draws widgets: its widget list in draw order, the one
// global pass per frame over all panels that updates their widgets and fills
// their batches, and the render queues assigned across all panels.
using System;
using NorvaEngine;

public partial class UIPanel : UIRectBase
{
    public Action geometryChangedCallback;
    [NonSerialized] public GrowList<UIWidget> widgets = new GrowList<UIWidget>();
    [NonSerialized] public GrowList<UIDrawBatch> drawBatches = new GrowList<UIDrawBatch>();
    public Action<UIPanel> clipMovedCallback;
    [NonSerialized] public UIPanel parentPanel;
    public bool emitNormals;
    public bool staticWidgets;
    public bool cullWhileMoving = true;
    public bool batchesAlwaysVisible;
    public bool offsetByPosition;
    public bool keepInsideSoftBorder = true;
    public UIRenderQueueMode renderQueueMode = UIRenderQueueMode.Stacked;
    public int firstRenderQueue = 3000;
    [NonSerialized] public Matrix4x4 worldToLocal = Matrix4x4.identity;
    [NonSerialized] public Vector4 drawClipRange = new Vector4(0f, 0f, 1f, 1f);
    public float alpha = 1f;
    public UIClipping clipping = UIClipping.None;
    public Vector4 clipRegion = new Vector4(0f, 0f, 300f, 200f);
    public Vector2 softBorder = new Vector2(4f, 4f);
    public int depth;
    public int sortingOrder;
    [NonSerialized] public bool rebuildAll;
    [NonSerialized] public bool areaChanged;
    public Vector2 clipOffset;
    [NonSerialized] public float cullResumeTime;
    [NonSerialized] public float lastUpdateTime;
    [NonSerialized] public int matrixFrame = -1;
    [NonSerialized] public int alphaFrame;
    [NonSerialized] public int enforcedLayer = -1;
    [NonSerialized] public Vector2 clipMin;
    [NonSerialized] public Vector2 clipMax;
    [NonSerialized] public bool halfPixelFix;
    [NonSerialized] public bool scrollRefreshPending;
    [NonSerialized] public bool forceVisible;

    public static readonly GrowList<UIPanel> panels = new GrowList<UIPanel>();
    static readonly float[] scratchFloats = new float[4];
    static readonly Vector3[] cornerBuffer = new Vector3[4];
    static int updateFrame = -1;

    static UIPanel()
    {
        UIMemberTable.AddHandler<UIPanel>(UIKitTexts.StartMessage, p => p.Start());
        UIMemberTable.AddHandler<UIPanel>(UIKitTexts.UpdateMessage, p => p.Update());
        UIMemberTable.AddHandler<UIPanel>(UIKitTexts.LateUpdateMessage, p => p.LateUpdate());
    }

    // Order and registry.

    public int Depth
    {
        get { return depth; }
        set
        {
            if (depth == value)
                return;
            depth = value;
            panels.BubbleSort(ComparePanels);
        }
    }

    public int SortingOrder
    {
        get { return sortingOrder; }
        set
        {
            if (sortingOrder == value)
                return;
            sortingOrder = value;
            PlaceBatches();
        }
    }

    public override float GetAlpha() { return alpha; }

    public override void SetAlpha(float value)
    {
        value = Mathf.Clamp01(value);
        if (alpha == value)
            return;
        alphaFrame = -1;
        areaChanged = true;
        alpha = value;
        MarkBatchesStale();
    }

    public static int DepthAboveAll()
    {
        if (panels.count == 0)
            return 0;
        int highest = int.MinValue;
        for (int i = 0; i < panels.count; ++i)
            highest = Math.Max(highest, panels[i].depth);
        return highest + 1;
    }

    public static int ComparePanels(UIPanel a, UIPanel b)
    {
        if (ReferenceEquals(a, b) || a == null || b == null)
            return 0;
        if (a.depth < b.depth)
            return -1;
        if (a.depth > b.depth)
            return 1;
        int ia = a.GetInstanceID();
        int ib = b.GetInstanceID();
        return ia < ib ? -1 : (ia > ib ? 1 : 0);
    }

    // The widget list.

    public void AddWidget(UIWidget w)
    {
        scrollRefreshPending = true;
        if (widgets.count == 0)
            widgets.Append(w);
        else if (UIWidget.CompareDepth(w, widgets[0]) == -1)
            widgets.InsertAt(0, w);
        else
        {
            for (int i = widgets.count; i > 0;)
            {
                if (UIWidget.CompareDepth(w, widgets[--i]) == -1)
                    continue;
                widgets.InsertAt(i + 1, w);
                break;
            }
        }
        AssignBatch(w);
    }

    public void RemoveWidget(UIWidget w)
    {
        if (widgets.RemoveValue(w) && w.drawBatch != null)
        {
            UIDrawBatch batch = w.drawBatch;
            if (w.depth == batch.firstDepth || w.depth == batch.lastDepth)
                rebuildAll = true;
            batch.geometryStale = true;
            w.drawBatch = null;
        }
    }

    public void SortWidgets() { widgets.BubbleSort(UIWidget.CompareDepth); }

    public void MarkBatchesStale()
    {
        for (int i = 0; i < drawBatches.count; ++i)
            drawBatches[i].geometryStale = true;
        Invalidate(true);
    }

    public void RequestRebuild() { rebuildAll = true; }

    public void ForceUpdateNow()
    {
        rebuildAll = true;
        updateFrame = -1;
        if (panels.count > 0)
            panels[0].LateUpdate();
    }

    public UIPanel GetParentPanel() { return parentPanel; }

    public sealed override float GetFinalAlpha(int frame)
    {
        if (frame != alphaFrame)
        {
            alphaFrame = frame;
            UIRectBase up = GetParent();
            finalAlpha = !ReferenceEquals(up, null) ? alpha * up.GetFinalAlpha(frame) : alpha;
        }
        return finalAlpha;
    }

    public override void Invalidate(bool includeChildren)
    {
        alphaFrame = -1;
        base.Invalidate(includeChildren);
    }

    // The frame.

    public void LateUpdate()
    {
        int frame = Time.frameCount;
        if (updateFrame == frame)
            return;
        updateFrame = frame;
        for (int i = 0; i < panels.count; ++i)
            panels[i].UpdatePanel(frame);
        int q = 3000;
        for (int i = 0; i < panels.count; ++i)
        {
            UIPanel p = panels[i];
            if (p.renderQueueMode == UIRenderQueueMode.Stacked)
            {
                p.firstRenderQueue = q;
                p.PlaceBatches();
                q += p.drawBatches.count;
            }
            else if (p.renderQueueMode == UIRenderQueueMode.FromStart)
            {
                p.PlaceBatches();
                if (p.drawBatches.count > 0)
                    q = Math.Max(q, p.firstRenderQueue + p.drawBatches.count);
            }
            else
            {
                p.PlaceBatches();
                if (p.drawBatches.count > 0)
                    q = Math.Max(q, p.firstRenderQueue + 1);
            }
        }
    }

    void UpdatePanel(int frame)
    {
        lastUpdateTime = UIClock.Time();
        RefreshPanelMatrix();
        EnforceLayer();
        WidgetPass(frame);
        if (rebuildAll)
        {
            rebuildAll = false;
            RebuildBatches();
        }
        else
        {
            for (int i = 0; i < drawBatches.count;)
            {
                UIDrawBatch batch = drawBatches[i];
                if (batch.geometryStale && !RefillBatch(batch))
                {
                    UIDrawBatch.Recycle(batch);
                    drawBatches.RemoveAtIndex(i);
                    continue;
                }
                ++i;
            }
        }
        // A widget joined since the last update: the scroll view's content
        // and bars follow.
        if (scrollRefreshPending)
        {
            scrollRefreshPending = false;
            UIScrollArea view = UIScrollArea.On(cachedGameObject);
            if (view != null)
                view.SyncBars(true);
        }
    }

    void EnforceLayer()
    {
        int layer = cachedGameObject.layer;
        if (enforcedLayer == layer)
            return;
        enforcedLayer = layer;
        UITools.SetLayerOfChildren(cachedTransform, layer);
        ResolveAnchors();
        for (int i = 0; i < drawBatches.count; ++i)
            drawBatches[i].gameObject.layer = layer;
    }

    void WidgetPass(int frame)
    {
        bool f = !cullWhileMoving && lastUpdateTime < cullResumeTime;
        if (f != forceVisible)
        {
            forceVisible = f;
            areaChanged = true;
        }
        bool clipped = HasSoftClipChain();
        bool changedAny = false;
        // The panel's alpha for the frame, which its direct widgets read.
        GetFinalAlpha(frame);
        for (int i = 0; i < widgets.count; ++i)
        {
            UIWidget w = widgets.items[i];
            if (!ReferenceEquals(w.panel, this) || !w.enabledAndActive)
                continue;
            // A widget that neither changed nor moved and whose final alpha is
            // the one it drew with: the transform check and the geometry update
            // would only note that alpha again. Most widgets of most frames end
            // here, so this runs in place (a call per widget is a fifth of the
            // idle pass) with no engine call but the transform's changed flag,
            // reading this panel's alpha from its per-frame cache.
            if (!areaChanged && !w.moved && !w.changed)
            {
                Transform t = w.cachedTransform;
                if (ReferenceEquals(t, null))
                    t = w.GetCachedTransform();
                if (staticWidgets || !t.hasChanged)
                {
                    if (w.alphaFrame != frame)
                    {
                        w.alphaFrame = frame;
                        if (!w.alphaVisible || !w.facingCamera)
                            w.finalAlpha = 0f;
                        else if (w.parentFound && ReferenceEquals(w.parent, this) && alphaFrame == frame)
                            w.finalAlpha = w.color.a * finalAlpha;
                        else
                            w.RecomputeFinalAlpha(frame);
                    }
                    if (!w.alphaVisible || w.lastAlpha == w.finalAlpha)
                    {
                        w.lastAlpha = w.finalAlpha;
                        continue;
                    }
                }
            }
            if (w.CheckMoved(frame) || areaChanged)
            {
                bool byAlpha = f || w.GetChainAlpha(frame) > 0.001f;
                bool inside = f || (!clipped && !w.hideWhenOutside) || IsVisible(w);
                w.StoreVisibility(byAlpha, inside);
            }
            if (w.RefreshGeometry(frame))
            {
                changedAny = true;
                if (!rebuildAll)
                {
                    if (w.drawBatch != null)
                        w.drawBatch.geometryStale = true;
                    else
                        AssignBatch(w);
                }
            }
        }
        if (changedAny && geometryChangedCallback != null)
            geometryChangedCallback();
        areaChanged = false;
    }

    // Life cycle.

    public void Awake()
    {
        cachedGameObject = gameObject;
        cachedTransform = transform;
        int platform = UITools.GetPlatform();
        halfPixelFix = (platform == 2 || platform == 10 || platform == 5 || platform == 7) &&
                       SystemInfo.graphicsShaderLevel < 40;
    }

    public override void StartHook() { enforcedLayer = cachedGameObject.layer; }

    public override void OnEnable()
    {
        rebuildAll = true;
        alphaFrame = -1;
        matrixFrame = -1;
        StartHook();
        base.OnEnable();
        matrixFrame = -1;
    }

    public override void Initialize()
    {
        base.Initialize();
        if (GetComponent<Rigidbody>() == null)
        {
            Camera camera = GetAnchorCamera();
            UICamera events = camera != null ? camera.GetComponent<UICamera>() : null;
            if (events != null && (events.rayMode == UICameraRayMode.SceneColliders || events.rayMode == UICameraRayMode.WidgetColliders))
            {
                Rigidbody body = gameObject.AddComponent<Rigidbody>();
                body.isKinematic = true;
                body.useGravity = false;
            }
        }
        Transform up = cachedTransform.parent;
        parentPanel = up != null ? UITools.FindInParents<UIPanel>(up.gameObject) : null;
        rebuildAll = true;
        alphaFrame = -1;
        matrixFrame = -1;
        if (panels.FindIndex(this) == -1)
            panels.Append(this);
        panels.BubbleSort(ComparePanels);
    }

    public override void OnDisable()
    {
        for (int i = 0; i < drawBatches.count; ++i)
            UIDrawBatch.Recycle(drawBatches[i]);
        drawBatches.Empty();
        panels.RemoveValue(this);
        alphaFrame = -1;
        matrixFrame = -1;
        if (panels.count == 0)
        {
            UIDrawBatch.RetireEverything();
            updateFrame = -1;
        }
        base.OnDisable();
    }

    public override void OnParentChanged()
    {
        base.OnParentChanged();
        Transform up = cachedTransform.parent;
        parentPanel = up != null ? UITools.FindInParents<UIPanel>(up.gameObject) : null;
    }
}
