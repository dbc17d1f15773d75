// A tooltip made of widgets: a label, an optional background sized around the
// text, and whatever else is below the object. The box that woke last is the
// active one; showing a text places it beside the mouse, inside the screen,
// and fades it in (zooming from a larger size); an empty text fades it out.
using System;
using NorvaEngine;

public class UITooltipBox : MonoBehaviour
{
    public Camera viewCamera;
    public UITextWidget textLabel;
    public UIWidget background;
    [NonSerialized] Transform boxTransform;
    [NonSerialized] UIWidget[] widgets;
    public float fadeSpeed = 10f;
    public bool zoomEffect = true;
    [NonSerialized] float targetVisibility;
    [NonSerialized] float visibility;
    [NonSerialized] Vector3 placement;
    [NonSerialized] Vector3 boxSize;

    public static UITooltipBox activeTooltip;

    public static void ShowActive(string text)
    {
        if (activeTooltip != null)
            activeTooltip.ShowText(text);
    }

    public static bool IsShown() { return activeTooltip != null && activeTooltip.targetVisibility == 1f; }

    public virtual void ShowText(string text)
    {
        if (textLabel == null || string.IsNullOrEmpty(text))
        {
            targetVisibility = 0f;
            return;
        }
        targetVisibility = 1f;
        textLabel.SetText(text);
        placement = Input.mousePosition;
        Transform labelTransform = textLabel.transform;
        Vector3 lp = labelTransform.localPosition;
        Vector3 ls = labelTransform.localScale;
        Vector2 printed = textLabel.GetPrintedSize();
        boxSize = new Vector3(printed.x * ls.x, printed.y * ls.y, 0f);
        if (background != null)
        {
            Vector4 border = background.GetBorder();
            boxSize.x += border.x + border.z + (lp.x - border.x) * 2f;
            boxSize.y += border.y + border.w + (-lp.y - border.y) * 2f;
            background.SetWidth(Mathf.RoundToInt(boxSize.x));
            background.SetHeight(Mathf.RoundToInt(boxSize.y));
        }
        float screenWidth = Screen.width;
        float screenHeight = Screen.height;
        if (viewCamera != null)
        {
            placement.x = Mathf.Clamp01(placement.x / screenWidth);
            placement.y = Mathf.Clamp01(placement.y / screenHeight);
            Transform parent = boxTransform.parent;
            float unitsHigh = viewCamera.orthographicSize / (parent != null ? parent.lossyScale.y : 1f);
            float ratio = screenHeight * 0.5f / unitsHigh;
            Vector2 extent = new Vector2(ratio * boxSize.x / screenWidth, ratio * boxSize.y / screenHeight);
            // The box reaches right of and below its placement point.
            placement.x = Mathf.Min(placement.x, 1f - extent.x);
            placement.y = Mathf.Max(placement.y, extent.y);
            boxTransform.position = viewCamera.ViewportToWorldPoint(placement);
            placement = boxTransform.localPosition;
            placement.x = Mathf.Round(placement.x);
            placement.y = Mathf.Round(placement.y);
            boxTransform.localPosition = placement;
        }
        else
        {
            if (placement.x + boxSize.x > screenWidth)
                placement.x = screenWidth - boxSize.x;
            if (placement.y - boxSize.y < 0f)
                placement.y = boxSize.y;
            placement.x -= screenWidth * 0.5f;
            placement.y -= screenHeight * 0.5f;
        }
    }

    public virtual void ApplyAlpha(float alpha)
    {
        if (widgets == null)
            return;
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget w = widgets[i];
            Color c = w.color;
            c.a = alpha;
            w.SetColor(c);
        }
    }

    protected virtual void Update()
    {
        if (visibility == targetVisibility)
            return;
        visibility = Mathf.Lerp(visibility, targetVisibility, UIClock.DeltaTime() * fadeSpeed);
        if (Mathf.Abs(visibility - targetVisibility) < 0.001f)
            visibility = targetVisibility;
        ApplyAlpha(visibility * visibility);
        if (zoomEffect)
        {
            Vector3 offset = boxSize * 0.25f;
            offset.y = -offset.y;
            boxTransform.localPosition = Vector3.Lerp(placement - offset, placement, visibility);
            boxTransform.localScale = Vector3.one * (1.5f - visibility * 0.5f);
        }
    }

    protected virtual void Start()
    {
        boxTransform = transform;
        widgets = GetComponentsInChildren<UIWidget>();
        placement = boxTransform.localPosition;
        if (viewCamera == null)
            viewCamera = UITools.FindCameraForLayer(gameObject.layer);
        ApplyAlpha(0f);
    }

    void Awake() { activeTooltip = this; }

    void OnDestroy() { activeTooltip = null; }
}
