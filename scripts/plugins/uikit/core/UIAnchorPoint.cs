// One anchored edge of a rectangle: the transform it follows, where between
// the target's two opposite sides it sits, and a whole-pixel offset.
using NorvaEngine;

[System.Serializable]
public class UIAnchorPoint
{
    public Transform target;
    public float relative;
    public int absolute;
    [System.NonSerialized] public UIRectBase rect;
    [System.NonSerialized] public Camera targetCamera;

    public UIAnchorPoint() { }

    public UIAnchorPoint(float relative) { this.relative = relative; }

    public void Set(float relative, float absolute)
    {
        this.relative = relative;
        this.absolute = Mathf.FloorToInt(absolute + 0.5f);
    }

    public void Set(Transform target, float relative, float absolute)
    {
        this.target = target;
        Set(relative, absolute);
    }

    public void SnapToClosest(float abs0, float abs1, float abs2) { SnapToClosest(0f, 0.5f, 1f, abs0, abs1, abs2); }

    public void SnapToClosest(float rel0, float rel1, float rel2, float abs0, float abs1, float abs2)
    {
        float m0 = Mathf.Abs(abs0);
        float m1 = Mathf.Abs(abs1);
        float m2 = Mathf.Abs(abs2);
        if (m0 < m1 && m0 < m2)
            Set(rel0, abs0);
        else if (m1 < m0 && m1 < m2)
            Set(rel1, abs1);
        else
            Set(rel2, abs2);
    }

    public void RetargetX(Transform parent, float x)
    {
        float t;
        if (rect)
        {
            Vector3[] sides = rect.GetSideMidpoints(parent);
            t = Mathf.Lerp(sides[0].x, sides[2].x, relative);
        }
        else
        {
            Vector3 p = target.position;
            if (parent != null)
                p = parent.InverseTransformPoint(p);
            t = p.x;
        }
        absolute = Mathf.FloorToInt(x - t + 0.5f);
    }

    public void RetargetY(Transform parent, float y)
    {
        float t;
        if (rect)
        {
            Vector3[] sides = rect.GetSideMidpoints(parent);
            t = Mathf.Lerp(sides[3].y, sides[1].y, relative);
        }
        else
        {
            Vector3 p = target.position;
            if (parent != null)
                p = parent.InverseTransformPoint(p);
            t = p.y;
        }
        absolute = Mathf.FloorToInt(y - t + 0.5f);
    }

    public Vector3[] GetTargetSides(Transform relativeTo)
    {
        if (!target)
            return null;
        if (rect)
            return rect.GetSideMidpoints(relativeTo);
        Camera camera = target.camera;
        if (camera)
            return UITools.GetCameraSides(camera, relativeTo);
        return null;
    }
}
