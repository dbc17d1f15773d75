// The kit's helpers on its own components: free and compacted depths,
// widgets made as children, colliders fitted to widgets, parent changes, and
// finding or building a UI root with its camera and panel.
using NorvaEngine;
using Object = NorvaEngine.Object;

public static partial class UITools
{
    // The kinds that place or scale their own transform; the screen anchor and
    // the size fitter join here.
    static readonly System.Type[] selfPlacingTypes = new System.Type[0];

    public static int RaycastDepthOf(GameObject go)
    {
        UIWidget own = go.GetComponent<UIWidget>();
        if (own != null)
            return own.raycastDepth;
        UIWidget[] widgets = go.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return 0;
        int lowest = int.MaxValue;
        for (int i = 0; i < widgets.Length; ++i)
            if (widgets[i].enabled)
                lowest = System.Math.Min(lowest, widgets[i].raycastDepth);
        return lowest;
    }

    public static int NextFreeDepth(GameObject go) { return NextFreeDepth(go, false); }

    public static int NextFreeDepth(GameObject go, bool ignoreChildrenWithColliders)
    {
        int highest = -1;
        UIWidget[] widgets = go.GetComponentsInChildren<UIWidget>();
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget w = widgets[i];
            if (ignoreChildrenWithColliders && w.gameObject != go &&
                (w.GetComponent<Collider>() != null || w.GetComponent<Collider2D>() != null))
                continue;
            highest = System.Math.Max(highest, w.depth);
        }
        return highest + 1;
    }

    public static int ShiftDepth(GameObject go, int amount)
    {
        if (go == null)
            return 0;
        if (go.GetComponent<UIPanel>() != null)
        {
            UIPanel[] panels = go.GetComponentsInChildren<UIPanel>(true);
            for (int i = 0; i < panels.Length; ++i)
                panels[i].Depth = panels[i].Depth + amount;
            return 1;
        }
        UIPanel owner = FindInParents<UIPanel>(go);
        if (owner == null)
            return 0;
        UIWidget[] widgets = go.GetComponentsInChildren<UIWidget>(true);
        for (int i = 0; i < widgets.Length; ++i)
            if (widgets[i].panel == owner)
                widgets[i].SetDepth(widgets[i].depth + amount);
        return 2;
    }

    public static void MoveToFront(GameObject go) { CompactAfterShift(ShiftDepth(go, 1000)); }

    public static void MoveToBack(GameObject go) { CompactAfterShift(ShiftDepth(go, -1000)); }

    static void CompactAfterShift(int shifted)
    {
        if (shifted == 1)
            CompactPanelDepths();
        else if (shifted == 2)
            CompactWidgetDepths();
    }

    public static void CompactDepths()
    {
        CompactWidgetDepths();
        CompactPanelDepths();
    }

    public static void CompactWidgetDepths()
    {
        UIWidget[] list = FindAllActive<UIWidget>();
        if (list.Length == 0)
            return;
        System.Array.Sort(list, UIWidget.CompareDepth);
        int counter = 0;
        int current = list[0].depth;
        for (int i = 0; i < list.Length; ++i)
        {
            UIWidget w = list[i];
            if (w.depth == current)
                w.SetDepth(counter);
            else
            {
                current = w.depth;
                w.SetDepth(++counter);
            }
        }
    }

    public static void CompactPanelDepths()
    {
        UIPanel[] list = FindAllActive<UIPanel>();
        if (list.Length == 0)
            return;
        System.Array.Sort(list, UIPanel.ComparePanels);
        int counter = 0;
        int current = list[0].Depth;
        for (int i = 0; i < list.Length; ++i)
        {
            UIPanel p = list[i];
            if (p.Depth == current)
                p.Depth = counter;
            else
            {
                current = p.Depth;
                p.Depth = ++counter;
            }
        }
    }

    public static T CreateWidget<T>(GameObject parent) where T : UIWidget
    {
        int depth = NextFreeDepth(parent);
        T widget = CreateChild<T>(parent);
        widget.SetWidth(100);
        widget.SetHeight(100);
        widget.SetDepth(depth);
        widget.gameObject.layer = parent.layer;
        return widget;
    }

    public static UISprite CreateSprite(GameObject parent, UISpriteAtlas atlas, string spriteName)
    {
        UISpriteData record = atlas != null ? atlas.GetSprite(spriteName) : null;
        UISprite sprite = CreateWidget<UISprite>(parent);
        sprite.SetFillKind(record != null && record.HasBorder() ? UISpriteFillKind.NineSlice : UISpriteFillKind.Stretch);
        sprite.SetAtlas(atlas);
        sprite.SetSpriteName(spriteName);
        return sprite;
    }

    public static void EnsureWidgetCollider(GameObject go) { EnsureWidgetCollider(go, false); }

    public static void EnsureWidgetCollider(GameObject go, bool includeInactive)
    {
        if (go == null)
            return;
        Collider existing = go.GetComponent<Collider>();
        if (existing != null)
        {
            BoxCollider box = existing as BoxCollider;
            if (box != null)
                FitWidgetCollider(box, includeInactive);
            return;
        }
        BoxCollider2D box2D = go.GetComponent<BoxCollider2D>();
        if (box2D != null)
        {
            FitWidgetCollider(box2D, includeInactive);
            return;
        }
        UIWidget widget = go.GetComponent<UIWidget>();
        UICamera events = UICamera.FindEventCameraForLayer(go.layer);
        if (events != null && (events.rayMode == UICameraRayMode.Scene2DColliders || events.rayMode == UICameraRayMode.Widget2DColliders))
        {
            BoxCollider2D made = go.AddComponent<BoxCollider2D>();
            made.isTrigger = true;
            if (widget != null)
                widget.fitCollider = true;
            FitWidgetCollider(made, includeInactive);
            return;
        }
        BoxCollider made3D = go.AddComponent<BoxCollider>();
        made3D.isTrigger = true;
        if (widget != null)
            widget.fitCollider = true;
        FitWidgetCollider(made3D, includeInactive);
    }

    public static void FitWidgetCollider(GameObject go) { FitWidgetCollider(go, false); }

    public static void FitWidgetCollider(GameObject go, bool includeInactive)
    {
        if (go == null)
            return;
        BoxCollider box = go.GetComponent<Collider>() as BoxCollider;
        if (box != null)
        {
            FitWidgetCollider(box, includeInactive);
            return;
        }
        BoxCollider2D box2D = go.GetComponent<BoxCollider2D>();
        if (box2D != null)
            FitWidgetCollider(box2D, includeInactive);
    }

    public static void FitWidgetCollider(BoxCollider box, bool includeInactive)
    {
        if (box == null)
            return;
        GameObject go = box.gameObject;
        UIWidget widget = go.GetComponent<UIWidget>();
        if (widget != null)
        {
            if (widget.drawFractions == new Vector4(0f, 0f, 1f, 1f))
            {
                Vector3[] corners = widget.GetLocalCorners();
                box.center = Vector3.Lerp(corners[0], corners[2], 0.5f);
                box.size = corners[2] - corners[0];
            }
            else
            {
                Vector4 r = widget.GetDrawRegion();
                box.center = new Vector3((r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f, 0f);
                box.size = new Vector3(r.z - r.x, r.w - r.y, 0f);
            }
            return;
        }
        Bounds b = UIMath.LocalBoundsOfWidgets(go.transform, go.transform, includeInactive);
        box.center = b.center;
        box.size = new Vector3(b.size.x, b.size.y, 0f);
    }

    public static void FitWidgetCollider(BoxCollider2D box, bool includeInactive)
    {
        if (box == null)
            return;
        GameObject go = box.gameObject;
        UIWidget widget = go.GetComponent<UIWidget>();
        if (widget != null)
        {
            Vector3[] corners = widget.GetLocalCorners();
            Vector3 centre = Vector3.Lerp(corners[0], corners[2], 0.5f);
            box.center = new Vector2(centre.x, centre.y);
            box.size = new Vector2(corners[2].x - corners[0].x, corners[2].y - corners[0].y);
            return;
        }
        Bounds b = UIMath.LocalBoundsOfWidgets(go.transform, go.transform, includeInactive);
        box.center = new Vector2(b.center.x, b.center.y);
        box.size = new Vector2(b.size.x, b.size.y);
    }

    public static void NotifyParentChanged(GameObject go)
    {
        UIRectBase[] rects = go.GetComponentsInChildren<UIRectBase>();
        for (int i = 0; i < rects.Length; ++i)
            rects[i].OnParentChanged();
    }

    public static void MakePixelPerfectTree(Transform t)
    {
        UIWidget widget = t.GetComponent<UIWidget>();
        if (widget != null)
            widget.MakePixelPerfect();
        bool placesItself = false;
        for (int i = 0; i < selfPlacingTypes.Length && !placesItself; ++i)
            placesItself = t.GetComponent(selfPlacingTypes[i]) != null;
        if (!placesItself)
        {
            t.localPosition = RoundVector(t.localPosition);
            t.localScale = RoundVector(t.localScale);
        }
        for (int i = 0; i < t.childCount; ++i)
            MakePixelPerfectTree(t.GetChild(i));
    }

    public static UIPanel CreateScreenRoot(bool in3D) { return CreateScreenRoot(null, in3D, -1); }

    public static UIPanel CreateScreenRoot(bool in3D, int layer) { return CreateScreenRoot(null, in3D, layer); }

    public static UIPanel CreateScreenRoot(Transform trans, bool in3D, int layer)
    {
        UIScreenRoot root = trans != null ? FindInParents<UIScreenRoot>(trans.gameObject) : null;
        if (root == null && UIScreenRoot.roots.count > 0)
        {
            for (int i = 0; i < UIScreenRoot.roots.count; ++i)
            {
                UIScreenRoot candidate = UIScreenRoot.roots[i];
                if (candidate != null && candidate.gameObject.layer == layer)
                {
                    root = candidate;
                    break;
                }
            }
        }
        if (root != null)
        {
            UICamera events = root.GetComponentInChildren<UICamera>();
            if (events != null && events.camera.orthographic == in3D)
            {
                root = null;
                trans = null;
            }
        }
        bool layerKnown = true;
        if (root == null)
        {
            GameObject made = CreateChild(null);
            root = made.AddComponent<UIScreenRoot>();
            if (layer == -1)
                layer = LayerMask.NameToLayer(UIKitTexts.FirstUILayer);
            if (layer == -1)
                layer = LayerMask.NameToLayer(UIKitTexts.SecondUILayer);
            layerKnown = layer != -1;
            if (!layerKnown)
                Debug.LogError(UIKitTexts.NoLayerForRoot);
            else
                made.layer = layer;
            if (in3D)
            {
                made.name = UIKitTexts.Root3DName;
                root.scaling = UIRootScaling.FixedHeight;
            }
            else
            {
                made.name = UIKitTexts.RootName;
                root.scaling = UIRootScaling.ScreenPixels;
            }
        }
        UIPanel panel = root.GetComponentInChildren<UIPanel>();
        if (panel == null)
        {
            int rootLayer = root.gameObject.layer;
            Camera[] cameras = FindAllActive<Camera>();
            bool colourCleared = false;
            float highest = -1f;
            for (int i = 0; i < cameras.Length; ++i)
            {
                Camera c = cameras[i];
                if (c.clearFlags == CameraClearFlags.SolidColor || c.clearFlags == CameraClearFlags.Skybox)
                    colourCleared = true;
                highest = Mathf.Max(highest, c.depth);
                // Without a layer of its own the root leaves every camera's mask alone.
                if (layerKnown)
                    c.cullingMask = c.cullingMask & ~(1 << rootLayer);
            }
            Camera view = CreateChild<Camera>(root.gameObject);
            view.gameObject.AddComponent<UICamera>();
            view.clearFlags = colourCleared ? CameraClearFlags.Depth : CameraClearFlags.SolidColor;
            view.backgroundColor = Color.grey;
            view.cullingMask = layerKnown ? 1 << rootLayer : 0;
            view.depth = highest + 1f;
            if (in3D)
            {
                view.nearClipPlane = 0.1f;
                view.farClipPlane = 4f;
                view.transform.localPosition = new Vector3(0f, 0f, -700f);
            }
            else
            {
                view.orthographic = true;
                view.orthographicSize = 1f;
                view.nearClipPlane = -10f;
                view.farClipPlane = 10f;
            }
            AudioListener[] listeners = FindAllActive<AudioListener>();
            if (listeners.Length == 0)
                view.gameObject.AddComponent<AudioListener>();
            panel = root.gameObject.AddComponent<UIPanel>();
        }
        if (trans != null)
        {
            Transform top = trans;
            while (top.parent != null)
                top = top.parent;
            if (IsDescendant(top, panel.transform))
                panel = top.gameObject.AddComponent<UIPanel>();
            else
            {
                trans.parent = panel.transform;
                trans.localScale = Vector3.one;
                trans.localPosition = Vector3.zero;
                SetLayerOfChildren(panel.GetCachedTransform(), panel.GetCachedGameObject().layer);
            }
        }
        return panel;
    }

    public static void PrimeDrawBatches(GameObject go)
    {
        CallOnTree<UIWidget>(go, UIKitTexts.StartMessage);
        CallOnTree<UIPanel>(go, UIKitTexts.StartMessage);
        CallOnTree<UIWidget>(go, UIKitTexts.UpdateMessage);
        CallOnTree<UIPanel>(go, UIKitTexts.UpdateMessage);
        CallOnTree<UIPanel>(go, UIKitTexts.LateUpdateMessage);
    }
}
