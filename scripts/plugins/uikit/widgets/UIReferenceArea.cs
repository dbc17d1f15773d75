// The reference rectangle the screen anchor and the size fitter measure: a
// container widget's bounds, a container panel's clip region or the virtual
// screen, a container's widgets, or a camera's pixel rectangle.
using NorvaEngine;

public static class UIReferenceArea
{
    public enum Source
    {
        None = 0,
        Widget = 1,
        ClippingPanel = 2,
        Screen = 3,
        Contents = 4,
        Camera = 5,
    }

    // relativeTo: the transform the widget and content bounds are taken in
    // (their parent's, or the container's own without one).
    public static Source Measure(GameObject container, Transform relativeTo, Camera camera, UIScreenRoot root, out Rect area)
    {
        area = new Rect(0f, 0f, 0f, 0f);
        UIWidget widget = container != null ? container.GetComponent<UIWidget>() : null;
        UIPanel panel = container != null ? container.GetComponent<UIPanel>() : null;
        if (widget != null)
        {
            Bounds b = widget.GetBounds(relativeTo);
            area = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
            return Source.Widget;
        }
        if (panel != null && panel.clipping != UIClipping.None)
        {
            Vector4 c = panel.GetFinalClipRegion();
            area = new Rect(c.x - c.z * 0.5f, c.y - c.w * 0.5f, c.z, c.w);
            return Source.ClippingPanel;
        }
        if (panel != null)
        {
            float half = (root != null ? (float)root.GetActiveHeight() / Screen.height : 1f) * 0.5f;
            float x = -Screen.width * half, y = -Screen.height * half;
            area = new Rect(x, y, -2f * x, -2f * y);
            return Source.Screen;
        }
        if (container != null)
        {
            Transform t = container.transform;
            Bounds b = UIMath.LocalBoundsOfWidgets(t.parent != null ? t.parent : t, t);
            area = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
            return Source.Contents;
        }
        if (camera != null)
        {
            area = camera.pixelRect;
            return Source.Camera;
        }
        return Source.None;
    }
}
