// A drawn shape to recognise: one or more strokes of points, normalised to fit
// a unit box centred on the origin. An editable data asset.
using System.Collections.Generic;
using NorvaEngine;

public class PointCloudTemplate : ScriptableObject
{
    public List<int> strokeIds;
    public List<Vector2> positions;
    public int strokeCount;
    public float width;
    public float height;

    void OnEnable() { MakeLists(); }

    void MakeLists()
    {
        if (strokeIds == null)
            strokeIds = new List<int>();
        if (positions == null)
            positions = new List<Vector2>();
    }

    public void StartPoints()
    {
        MakeLists();
        strokeIds.Clear();
        positions.Clear();
        strokeCount = 0;
        width = height = 0f;
    }

    public void AppendPoint(int strokeId, Vector2 position)
    {
        MakeLists();
        strokeIds.Add(strokeId);
        positions.Add(position);
    }

    public void AppendPoint(int strokeId, float x, float y) { AppendPoint(strokeId, new Vector2(x, y)); }

    public void FinishPoints()
    {
        NormalizePoints();
        HashSet<int> distinct = new HashSet<int>(strokeIds);
        strokeCount = distinct.Count;
    }

    // The larger side of the bounding box; 0 when every point is the same.
    public float Extent()
    {
        MakeLists();
        if (positions.Count == 0)
            return 0f;
        Vector2 min = positions[0], max = positions[0];
        foreach (Vector2 p in positions)
        {
            min = Vector2.Min(min, p);
            max = Vector2.Max(max, p);
        }
        return Mathf.Max(max.x - min.x, max.y - min.y);
    }

    public void NormalizePoints()
    {
        MakeLists();
        if (positions.Count == 0)
            return;
        Vector2 min = positions[0], max = positions[0];
        foreach (Vector2 p in positions)
        {
            min = Vector2.Min(min, p);
            max = Vector2.Max(max, p);
        }
        float s = Mathf.Max(max.x - min.x, max.y - min.y);
        if (s <= 0f)
        {
            // A shape of one spot has no size to fit; it is left where it is.
            width = height = 0f;
            return;
        }
        width = (max.x - min.x) / s;
        height = (max.y - min.y) / s;
        Vector2 centre = 0.5f * new Vector2(width, height);
        for (int i = 0; i < positions.Count; ++i)
            positions[i] = (positions[i] - min) / s - centre;
    }

    public int PointCount { get { return positions != null ? positions.Count : 0; } }
    public int StrokeCount { get { return strokeCount; } }
    public Vector2 PointPosition(int i) { return positions[i]; }
    public int PointStroke(int i) { return strokeIds[i]; }
    public Vector2 Size { get { return new Vector2(width, height); } }
    public float Width { get { return width; } }
    public float Height { get { return height; } }
}
