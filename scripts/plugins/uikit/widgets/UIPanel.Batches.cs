// The panel's batching: where a batch starts and ends, filling and refilling
// batches from the widgets' buffers, routing one widget to an existing batch,
// and placing the batch objects every frame.
using NorvaEngine;

public partial class UIPanel
{
    public void RebuildBatches()
    {
        for (int i = 0; i < drawBatches.count; ++i)
            UIDrawBatch.Recycle(drawBatches[i]);
        drawBatches.Empty();
        UIDrawBatch current = null;
        Material m0 = null;
        Texture t0 = null;
        Shader s0 = null;
        for (int i = 0; i < widgets.count; ++i)
        {
            UIWidget w = widgets[i];
            if (!w.IsVisible() || !w.HasVertices())
            {
                w.drawBatch = null;
                continue;
            }
            Material m = w.GetMaterial();
            Texture t = w.GetMainTexture();
            Shader s = w.GetShader();
            if (m != m0 || t != t0 || s != s0)
            {
                if (current != null && current.positions.count != 0)
                {
                    drawBatches.Append(current);
                    current.CommitGeometry();
                    current = null;
                }
                m0 = m;
                t0 = t;
                s0 = s;
            }
            if (m0 == null && s0 == null && t0 == null)
                continue;
            if (current == null)
            {
                current = UIDrawBatch.CreateForPanel(this, m0, t0, s0);
                current.firstDepth = w.depth;
                current.lastDepth = w.depth;
                current.clipPanel = this;
            }
            else
            {
                if (w.depth < current.firstDepth)
                    current.firstDepth = w.depth;
                if (w.depth > current.lastDepth)
                    current.lastDepth = w.depth;
            }
            w.drawBatch = current;
            AppendWidget(w, current);
        }
        if (current != null && current.positions.count != 0)
        {
            drawBatches.Append(current);
            current.CommitGeometry();
        }
    }

    // The widget's buffer into the batch (UIWidget.AppendToBatch with the
    // batch's lists), with its box for the batch's bounds.
    void AppendWidget(UIWidget w, UIDrawBatch batch) { batch.AppendGeometry(w.geometry, emitNormals); }

    // Small buffers go into the batch through its fill cursor, in place.
    const int kCursorCopyLimit = 64;

    public bool RefillBatch(UIDrawBatch b)
    {
        if (b == null)
            return false;
        b.geometryStale = false;
        UIDrawBatch.FillCursor fill = b.BeginFill();
        for (int i = 0; i < widgets.count;)
        {
            UIWidget w = widgets.items[i];
            // The engine destroys a widget of a panel only through its
            // OnDestroy, which marks it: no engine presence test per widget.
            if (ReferenceEquals(w, null) || w.destroyed)
            {
                widgets.RemoveAtIndex(i);
                continue;
            }
            ++i;
            if (!ReferenceEquals(w.drawBatch, b))
                continue;
            // UIWidget.IsVisible and HasVertices in place: this walk visits
            // every widget of the panel for every stale batch.
            UIGeometryBuffer g = w.geometry;
            if (!w.insidePanel || !w.alphaVisible || !w.facingCamera || w.finalAlpha <= 0.001f || !w.enabledAndActive || g == null ||
                g.positions.count == 0)
            {
                w.drawBatch = null;
                continue;
            }
            int n = g.panelPositions.count;
            if (emitNormals || n >= kCursorCopyLimit || fill.at + n > fill.capacity)
            {
                b.EndFill(ref fill);
                b.AppendGeometry(g, emitNormals);
                fill = b.BeginFill();
                continue;
            }
            Vector3[] p = g.panelPositions.items;
            Vector2[] t = g.texCoords.items;
            Color32[] c = g.colours.items;
            int at = fill.at;
            for (int k = 0; k < n; ++k)
            {
                fill.positions[at + k] = p[k];
                fill.texCoords[at + k] = t[k];
                fill.colours[at + k] = c[k];
            }
            fill.at = at + n;
            Vector3 lo = g.panelMin, hi = g.panelMax;
            if (lo.x < fill.min.x)
                fill.min.x = lo.x;
            if (lo.y < fill.min.y)
                fill.min.y = lo.y;
            if (lo.z < fill.min.z)
                fill.min.z = lo.z;
            if (hi.x > fill.max.x)
                fill.max.x = hi.x;
            if (hi.y > fill.max.y)
                fill.max.y = hi.y;
            if (hi.z > fill.max.z)
                fill.max.z = hi.z;
        }
        b.EndFill(ref fill);
        if (b.positions.count == 0)
            return false;
        b.CommitGeometry();
        return true;
    }

    public UIDrawBatch AssignBatch(UIWidget w)
    {
        Material m = w.GetMaterial();
        Texture t = w.GetMainTexture();
        int d = w.depth;
        for (int i = 0; i < drawBatches.count; ++i)
        {
            UIDrawBatch b = drawBatches[i];
            int lo = i == 0 ? int.MinValue : drawBatches[i - 1].lastDepth + 1;
            int hi = i + 1 == drawBatches.count ? int.MaxValue : drawBatches[i + 1].firstDepth - 1;
            if (d < lo || d > hi)
                continue;
            if (b.SourceMaterial == m && b.Texture == t)
            {
                if (!w.IsVisible())
                    return null;
                w.drawBatch = b;
                if (w.HasVertices())
                    b.geometryStale = true;
                return b;
            }
            rebuildAll = true;
            return null;
        }
        rebuildAll = true;
        return null;
    }

    public bool UsesOrthographicCamera()
    {
        Camera camera = GetAnchorCamera();
        return camera != null && camera.orthographic;
    }

    public Vector3 GetBatchOffset()
    {
        Camera camera = GetAnchorCamera();
        if (halfPixelFix && camera != null && camera.orthographic)
        {
            float h = 1f / GetWindowSize().y / camera.orthographicSize;
            return new Vector3(-h, h, 0f);
        }
        return Vector3.zero;
    }

    public Vector2 GetWindowSize()
    {
        Vector2 size = UITools.GetScreenSize();
        UIScreenRoot screenRoot = GetRoot();
        if (screenRoot != null)
            size *= screenRoot.GetPixelSizeAdjustment(Mathf.RoundToInt(size.y));
        return size;
    }

    public void PlaceBatches()
    {
        if (clipping != UIClipping.None)
        {
            Vector4 region = GetFinalClipRegion();
            drawClipRange = new Vector4(region.x, region.y, region.z * 0.5f, region.w * 0.5f);
        }
        else
            drawClipRange = Vector4.zero;
        if (drawClipRange.z == 0f)
            drawClipRange.z = Screen.width * 0.5f;
        if (drawClipRange.w == 0f)
            drawClipRange.w = Screen.height * 0.5f;
        if (halfPixelFix)
        {
            drawClipRange.x -= 0.5f;
            drawClipRange.y += 0.5f;
        }
        Transform t = cachedTransform;
        Vector3 p;
        if (UsesOrthographicCamera())
        {
            p = t.localPosition;
            Transform up = t.parent;
            if (up != null)
            {
                float rx = Mathf.Round(p.x);
                float ry = Mathf.Round(p.y);
                drawClipRange.x += p.x - rx;
                drawClipRange.y += p.y - ry;
                p = up.TransformPoint(rx, ry, p.z);
            }
            p += GetBatchOffset();
        }
        else
            p = t.position;
        Quaternion r = t.rotation;
        Vector3 s = t.lossyScale;
        bool always = batchesAlwaysVisible && (clipping == UIClipping.None || clipping == UIClipping.ConstrainOnly);
        for (int i = 0; i < drawBatches.count; ++i)
        {
            UIDrawBatch b = drawBatches[i];
            Transform bt = b.CachedTransform;
            bt.position = p;
            bt.rotation = r;
            bt.localScale = s;
            b.RenderQueue = renderQueueMode == UIRenderQueueMode.SingleQueue ? firstRenderQueue : firstRenderQueue + i;
            b.alwaysVisible = always;
            b.SortingOrder = sortingOrder;
        }
    }
}
