// Turns a stroke into a cloud of n points: resampled at equal path intervals
// (jumps between strokes do not count), scaled into a unit box keeping its
// aspect, and centred on its centroid. The result list is the normaliser's own.
using System.Collections.Generic;
using NorvaEngine;

public class PointCloudNormalizer
{
    readonly List<PointCloudRegognizer.Point> result = new List<PointCloudRegognizer.Point>();
    readonly List<PointCloudRegognizer.Point> working = new List<PointCloudRegognizer.Point>();

    public List<PointCloudRegognizer.Point> NormalizeStroke(List<PointCloudRegognizer.Point> points, int n)
    {
        Resample(points, n);
        Scale();
        TranslateToOrigin();
        return result;
    }

    void Resample(List<PointCloudRegognizer.Point> points, int n)
    {
        float length = 0f;
        for (int i = 1; i < points.Count; ++i)
            if (points[i - 1].strokeId == points[i].strokeId)
                length += Vector2.Distance(points[i - 1].position, points[i].position);
        float interval = length / (n - 1);
        float D = 0f;
        result.Clear();
        result.Add(points[0]);
        working.Clear();
        working.AddRange(points);
        for (int i = 1; i < working.Count; ++i)
        {
            PointCloudRegognizer.Point a = working[i - 1], b = working[i];
            if (a.strokeId != b.strokeId)
                continue;
            float d = Vector2.Distance(a.position, b.position);
            if (D + d > interval)
            {
                Vector2 at = a.position + (interval - D) / d * (b.position - a.position);
                PointCloudRegognizer.Point q = new PointCloudRegognizer.Point(a.strokeId, at);
                result.Add(q);
                working.Insert(i, q);
                D = 0f;
            }
            else
                D += d;
        }
        // Rounding may leave the walk one or two points short of n (or one
        // over); the clouds compared must have exactly n points each.
        while (result.Count < n)
            result.Add(working[working.Count - 1]);
        if (result.Count > n)
            result.RemoveRange(n, result.Count - n);
    }

    void Scale()
    {
        Vector2 min = result[0].position, max = result[0].position;
        foreach (PointCloudRegognizer.Point p in result)
        {
            min = Vector2.Min(min, p.position);
            max = Vector2.Max(max, p.position);
        }
        float s = Mathf.Max(max.x - min.x, max.y - min.y);
        for (int i = 0; i < result.Count; ++i)
            result[i] = new PointCloudRegognizer.Point(result[i].strokeId, (result[i].position - min) / s);
    }

    void TranslateToOrigin()
    {
        Vector2 centroid = Vector2.zero;
        foreach (PointCloudRegognizer.Point p in result)
            centroid += p.position;
        centroid /= result.Count;
        for (int i = 0; i < result.Count; ++i)
            result[i] = new PointCloudRegognizer.Point(result[i].strokeId, result[i].position - centroid);
    }
}
