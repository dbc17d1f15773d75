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

    // The point transform of Matrix4x4.MultiplyPoint3x4 written out, with the
    // box kept on the way: labels bring tens of thousands of vertices.
    public void TransformToPanel(Matrix4x4 widgetToPanel)
    {
        int n = positions.count;
        panelPositions.count = 0;
        if (n == 0)
            return;
        panelPositions.EnsureSpace(n);
        Vector3[] source = positions.items;
        Vector3[] target = panelPositions.items;
        Matrix4x4 m = widgetToPanel;
        float loX = float.PositiveInfinity, loY = float.PositiveInfinity, loZ = float.PositiveInfinity;
        float hiX = float.NegativeInfinity, hiY = float.NegativeInfinity, hiZ = float.NegativeInfinity;
        // A panel-aligned widget (the usual case) is only moved: the products
        // with the unit diagonal and the zeros change nothing but a zero's sign.
        bool moveOnly = m.m00 == 1f && m.m11 == 1f && m.m22 == 1f && m.m01 == 0f && m.m02 == 0f && m.m10 == 0f && m.m12 == 0f &&
                        m.m20 == 0f && m.m21 == 0f;
        for (int i = 0; i < n; ++i)
        {
            Vector3 s = source[i];
            float x, y, z;
            if (moveOnly)
            {
                x = s.x + m.m03;
                y = s.y + m.m13;
                z = s.z + m.m23;
            }
            else
            {
                x = m.m00 * s.x + m.m01 * s.y + m.m02 * s.z + m.m03;
                y = m.m10 * s.x + m.m11 * s.y + m.m12 * s.z + m.m13;
                z = m.m20 * s.x + m.m21 * s.y + m.m22 * s.z + m.m23;
            }
            target[i].x = x;
            target[i].y = y;
            target[i].z = z;
            if (x < loX)
                loX = x;
            if (x > hiX)
                hiX = x;
            if (y < loY)
                loY = y;
            if (y > hiY)
                hiY = y;
            if (z < loZ)
                loZ = z;
            if (z > hiZ)
                hiZ = z;
        }
        panelPositions.count = n;
        panelMin = new Vector3(loX, loY, loZ);
        panelMax = new Vector3(hiX, hiY, hiZ);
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
