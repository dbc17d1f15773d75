// A widget's quads in its own space and, after the transform, in its panel's
// space, kept between frames so a batch can refill without the widget.
using NorvaEngine;

public class UIGeometryBuffer
{
    public GrowList<Vector3> positions = new GrowList<Vector3>();
    public GrowList<Vector2> texCoords = new GrowList<Vector2>();
    public GrowList<Color32> colours = new GrowList<Color32>();
    public GrowList<Vector3> panelPositions = new GrowList<Vector3>();
    public Vector3 panelNormal;
    public Vector4 panelTangent;
    // The box of panelPositions, kept with them: a batch's mesh bounds are the
    // union of its widgets' boxes, without a walk over every vertex.
    public Vector3 panelMin;
    public Vector3 panelMax;

    public bool HasGeometry() { return positions.count > 0; }

    public bool IsTransformed()
    {
        return panelPositions != null && panelPositions.count != 0 && panelPositions.count == positions.count;
    }

    public void Reset()
    {
        positions.count = 0;
        texCoords.count = 0;
        colours.count = 0;
        panelPositions.count = 0;
    }

    public void TransformToPanel(Matrix4x4 widgetToPanel)
    {
        int n = positions.count;
        if (n == 0)
        {
            panelPositions.count = 0;
            return;
        }
        panelPositions.count = 0;
        Vector3[] source = positions.items;
        Vector3 lo = new Vector3(float.PositiveInfinity, float.PositiveInfinity, float.PositiveInfinity);
        Vector3 hi = new Vector3(float.NegativeInfinity, float.NegativeInfinity, float.NegativeInfinity);
        for (int i = 0; i < n; ++i)
        {
            Vector3 p = widgetToPanel.MultiplyPoint3x4(source[i]);
            panelPositions.Append(p);
            lo = Vector3.Min(lo, p);
            hi = Vector3.Max(hi, p);
        }
        panelMin = lo;
        panelMax = hi;
        panelNormal = widgetToPanel.MultiplyVector(Vector3.back).normalized;
        Vector3 t = widgetToPanel.MultiplyVector(Vector3.right).normalized;
        panelTangent = new Vector4(t.x, t.y, t.z, -1f);
    }

    // Few vertices (a sprite's quads) go over one by one: a copy call costs
    // more than the copying for them.
    const int kCopyCallThreshold = 64;

    public void AppendTo(GrowList<Vector3> p, GrowList<Vector2> t, GrowList<Color32> c, GrowList<Vector3> n, GrowList<Vector4> g)
    {
        int count = panelPositions != null ? panelPositions.count : 0;
        if (count == 0)
            return;
        if (p.items == null || p.count + count > p.items.Length)
            p.EnsureSpace(count);
        if (t.items == null || t.count + count > t.items.Length)
            t.EnsureSpace(count);
        if (c.items == null || c.count + count > c.items.Length)
            c.EnsureSpace(count);
        if (count < kCopyCallThreshold)
        {
            Vector3[] ps = panelPositions.items, pd = p.items;
            Vector2[] ts = texCoords.items, td = t.items;
            Color32[] cs = colours.items, cd = c.items;
            int pa = p.count, ta = t.count, ca = c.count;
            for (int i = 0; i < count; ++i)
            {
                pd[pa + i] = ps[i];
                td[ta + i] = ts[i];
                cd[ca + i] = cs[i];
            }
        }
        else
        {
            System.Array.Copy(panelPositions.items, 0, p.items, p.count, count);
            System.Array.Copy(texCoords.items, 0, t.items, t.count, count);
            System.Array.Copy(colours.items, 0, c.items, c.count, count);
        }
        p.count += count;
        t.count += count;
        c.count += count;
        if (n != null)
        {
            for (int i = 0; i < count; ++i)
            {
                n.Append(panelNormal);
                g.Append(panelTangent);
            }
        }
    }
}
