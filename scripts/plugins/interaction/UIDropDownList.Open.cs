// The open list of a drop-down list: a child of the control's parent with a
// background, a highlight and one label per item, sized to the widest label,
// opening below the control or, in the lower half of the screen, above it.
using NorvaEngine;

public partial class UIDropDownList
{
    const float OpenTime = 0.15f;

    void UiClick() { OpenList(); }

    // The click closes whenever it cannot open.
    public void OpenList()
    {
        if (!enabled || !gameObject.activeInHierarchy || listObject != null || atlas == null || !HasFont() || items.Count == 0)
        {
            CloseList();
            return;
        }
        labels.Clear();
        if (panel == null)
            panel = UIPanel.FindForTransform(transform);
        if (panel == null)
            return;
        SetHandlesKeys(true);
        Transform self = transform;
        Transform parent = self.parent;
        Bounds bounds = UIMath.LocalBoundsOfWidgets(parent, self);

        listObject = new GameObject(UIInteractionTexts.OpenListName);
        listObject.layer = gameObject.layer;
        Transform listTransform = listObject.transform;
        listTransform.parent = parent;
        listTransform.localPosition = bounds.min;
        listTransform.localRotation = Quaternion.identity;
        listTransform.localScale = Vector3.one;

        background = UITools.CreateSprite(listObject, atlas, frameSpriteName);
        background.pivot = UIPivot.TopLeft;
        background.depth = UITools.NextFreeDepth(panel.gameObject);
        background.color = frameColor;
        Vector4 border = background.GetBorder();
        frameBorder = border.y;
        background.GetCachedTransform().localPosition = new Vector3(0f, border.y, 0f);

        highlight = UITools.CreateSprite(listObject, atlas, markerSpriteName);
        highlight.pivot = UIPivot.TopLeft;
        highlight.color = markerColor;
        UISpriteData marker = highlight.GetAtlasSprite();
        if (marker == null)
            return;

        float hlTop = marker.borderTop;
        float fontHeight = EffectiveFontSize();
        float scale = EffectiveFontScale();
        float rowHeight = fontHeight * scale;
        float x = 0f;
        float y = -padding.y;
        int labelFontSize = glyphFont != null ? glyphFont.GetDefaultSize() : fontSize;
        float inset = border.x + padding.x;

        for (int i = 0; i < items.Count; ++i)
        {
            string item = items[i];
            UITextWidget label = UITools.CreateWidget<UITextWidget>(listObject);
            label.name = i.ToString();
            label.pivot = UIPivot.TopLeft;
            label.SetBitmapFont(glyphFont);
            label.SetDynamicFont(systemFont);
            label.fontSize = labelFontSize;
            label.fontStyle = fontStyle;
            label.SetText(translatesItems ? UILocalization.Get(item) : item);
            label.color = itemTextColor;
            label.GetCachedTransform().localPosition = new Vector3(inset, y, -1f);
            label.overflow = UITextOverflow.GrowFreely;
            label.alignment = alignment;
            label.MakePixelPerfect();
            if (scale != 1f)
                label.GetCachedTransform().localScale = new Vector3(scale, scale, scale);
            y -= rowHeight;
            y -= padding.y;
            x = Mathf.Max(x, label.GetPrintedSize().x);
            UIEventReceiver r = UIEventReceiver.GetOrAdd(label.gameObject);
            r.hoverCallback = HandleItemHover;
            r.pressCallback = HandleItemPress;
            r.clickCallback = HandleItemClick;
            r.userData = item;
            if (item == chosenItem || (i == 0 && string.IsNullOrEmpty(chosenItem)))
                MoveMarker(label, true);
            labels.Add(label);
        }

        x = Mathf.Max(x, bounds.size.x * scale - inset * 2f);
        float cellWidth = x / scale;
        Vector3 centre = new Vector3(cellWidth * 0.5f, -fontHeight * 0.5f, 0f);
        Vector3 size = new Vector3(cellWidth, (rowHeight + padding.y) / scale, 1f);
        for (int i = 0; i < labels.Count; ++i)
        {
            UITextWidget label = labels[i];
            UITools.EnsureWidgetCollider(label.gameObject);
            label.fitCollider = false;
            BoxCollider box = label.GetComponent<BoxCollider>();
            if (box != null)
            {
                box.center = new Vector3(centre.x, centre.y, box.center.z);
                box.size = size;
                continue;
            }
            BoxCollider2D box2D = label.GetComponent<BoxCollider2D>();
            if (box2D != null)
            {
                box2D.center = new Vector2(centre.x, centre.y);
                box2D.size = new Vector2(size.x, size.y);
            }
        }

        int labelWidth = Mathf.RoundToInt(x);
        x += inset * 2f;
        y -= border.y;
        background.SetDimensions(Mathf.RoundToInt(x), Mathf.RoundToInt(border.y - y));
        for (int i = 0; i < labels.Count; ++i)
        {
            labels[i].overflow = UITextOverflow.ShrinkToFit;
            labels[i].SetWidth(labelWidth);
        }
        float k = 2f * atlas.GetPixelSize();
        highlight.SetDimensions(Mathf.RoundToInt(x - inset * 2f + marker.borderLeft * k), Mathf.RoundToInt(rowHeight + hlTop * k));

        bool placeAbove = position == Placement.Above;
        if (position == Placement.Auto)
        {
            UICamera events = UICamera.FindEventCameraForLayer(gameObject.layer);
            if (events != null)
                placeAbove = events.GetCamera().WorldToViewportPoint(self.position).y < 0.5f;
        }
        if (animates)
        {
            float bottom = y + rowHeight;
            AnimateIn(highlight, placeAbove, bottom);
            for (int i = 0; i < labels.Count; ++i)
                AnimateIn(labels[i], placeAbove, bottom);
            FadeInColor(background);
            GrowInScale(background, placeAbove, bottom);
        }
        if (placeAbove)
            listTransform.localPosition = new Vector3(bounds.min.x, bounds.max.y - y - border.y, bounds.min.z);
    }

    static void FadeInColor(UIWidget w)
    {
        Color c = w.color;
        w.color = new Color(c.r, c.g, c.b, 0f);
        UIColorTween.Launch(w.gameObject, OpenTime, c).easing = UITweenEasing.SineEaseOut;
    }

    static void SlideInPosition(UIWidget w, bool placeAbove, float bottom)
    {
        Transform t = w.GetCachedTransform();
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(p.x, placeAbove ? bottom : 0f, p.z);
        UIPositionTween.Launch(w.gameObject, OpenTime, p).easing = UITweenEasing.SineEaseOut;
    }

    static void AnimateIn(UIWidget w, bool placeAbove, float bottom)
    {
        FadeInColor(w);
        SlideInPosition(w, placeAbove, bottom);
    }

    void GrowInScale(UIWidget w, bool placeAbove, float bottom)
    {
        float minHeight = EffectiveFontSize() * EffectiveFontScale() + frameBorder * 2f;
        Transform t = w.GetCachedTransform();
        t.localScale = new Vector3(1f, minHeight / w.height, 1f);
        UIScaleTween.Launch(w.gameObject, OpenTime, Vector3.one).easing = UITweenEasing.SineEaseOut;
        if (!placeAbove)
            return;
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(p.x, p.y - w.height + minHeight, p.z);
        UIPositionTween.Launch(w.gameObject, OpenTime, p).easing = UITweenEasing.SineEaseOut;
    }
}
