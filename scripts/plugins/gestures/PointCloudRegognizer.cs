// Recognises drawn shapes: the stroke's samples become a cloud of 32 points
// compared with every template's cloud by a greedy point matching that
// ignores stroke order and direction; the nearest template within the
// maximum distance is the result.
using System.Collections.Generic;
using NorvaEngine;

public class PointCloudRegognizer : OneShotGestureRecognizer<PointCloudGestureRecord>
{
    public struct Point
    {
        public int strokeId;
        public Vector2 position;

        public Point(int strokeId, Vector2 position)
        {
            this.strokeId = strokeId;
            this.position = position;
        }

        public Point(int strokeId, float x, float y) : this(strokeId, new Vector2(x, y)) { }
    }

    public class NormalizedTemplate
    {
        public PointCloudTemplate source;
        public List<Point> points;
    }

    public const int CloudSize = 32;

    public List<PointCloudTemplate> templates = new List<PointCloudTemplate>();
    public float minDistanceBetweenSamples = 5f;
    public float maxMatchDistance = 3.5f;

    PointCloudNormalizer normalizer;
    List<NormalizedTemplate> normalizedTemplates;
    PointCloudGestureRecord debugGesture;
    NormalizedTemplate debugTemplate;

    public override string DefaultMessageName { get { return GestureNames.PointCloud; } }

    protected override void Awake()
    {
        base.Awake();
        MakeNormalizer();
        if (templates != null)
            foreach (PointCloudTemplate template in templates)
                RegisterTemplate(template);
    }

    void MakeNormalizer()
    {
        if (normalizer != null)
            return;
        normalizer = new PointCloudNormalizer();
        normalizedTemplates = new List<NormalizedTemplate>();
    }

    public NormalizedTemplate NormalizedTemplateOf(PointCloudTemplate template)
    {
        MakeNormalizer();
        return normalizedTemplates.Find(t => t.source == template);
    }

    public bool RegisterTemplate(PointCloudTemplate template)
    {
        if (NormalizedTemplateOf(template) != null)
        {
            Debug.LogWarning("The shape template " + template.name + " is already registered");
            return false;
        }
        // A template of one spot has no shape to scale into the unit box.
        if (template.PointCount == 0 || template.Extent() <= 0f)
        {
            Debug.LogWarning("The shape template " + template.name + " has no extent and is not registered");
            return false;
        }
        List<Point> points = new List<Point>(template.PointCount);
        for (int i = 0; i < template.PointCount; ++i)
            points.Add(new Point(template.PointStroke(i), template.PointPosition(i)));
        NormalizedTemplate normalized = new NormalizedTemplate();
        normalized.source = template;
        normalized.points = new List<Point>(normalizer.NormalizeStroke(points, CloudSize));
        normalizedTemplates.Add(normalized);
        return true;
    }

    protected override void BeginStep(PointCloudGestureRecord gesture, ReadOnlyFingerList touches)
    {
        gesture.StartPosition = touches.MeanStartPosition();
        gesture.Position = touches.MeanPosition();
        gesture.rawPoints.Clear();
        gesture.rawPoints.Add(new Point(0, gesture.Position));
    }

    protected override GestureState RecognizeStep(PointCloudGestureRecord gesture, ReadOnlyFingerList touches)
    {
        if (touches.Count == RequiredFingerCount)
        {
            gesture.Position = touches.MeanPosition();
            Vector2 last = gesture.rawPoints[gesture.rawPoints.Count - 1].position;
            if ((gesture.Position - last).sqrMagnitude > minDistanceBetweenSamples * minDistanceBetweenSamples)
                gesture.rawPoints.Add(new Point(0, gesture.Position));
            return GestureState.InProgress;
        }
        if (touches.Count < RequiredFingerCount)
            return MatchStroke(gesture) ? GestureState.Ended : GestureState.Failed;
        return GestureState.Failed;
    }

    static bool HasExtent(List<Point> points)
    {
        for (int i = 1; i < points.Count; ++i)
            if (points[i].position != points[0].position)
                return true;
        return false;
    }

    public bool MatchStroke(PointCloudGestureRecord gesture)
    {
        MakeNormalizer();
        debugGesture = gesture;
        gesture.matchDistance = 0f;
        gesture.matchScore = 0f;
        gesture.recognizedTemplate = null;
        gesture.normalizedPoints.Clear();
        if (gesture.rawPoints.Count < 2 || !HasExtent(gesture.rawPoints))
            return false;
        gesture.normalizedPoints.AddRange(normalizer.NormalizeStroke(gesture.rawPoints, CloudSize));
        NormalizedTemplate best = null;
        float bestDistance = float.PositiveInfinity;
        foreach (NormalizedTemplate template in normalizedTemplates)
        {
            float distance = GreedyCloudMatch(gesture.normalizedPoints, template.points);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = template;
            }
        }
        if (best != null)
        {
            debugTemplate = best;
            gesture.recognizedTemplate = best.source;
            gesture.matchDistance = bestDistance;
            gesture.matchScore = Mathf.Max(0f, (maxMatchDistance - bestDistance) / maxMatchDistance);
        }
        return gesture.matchScore > 0f;
    }

    // The clouds' coordinates as flat arrays: the matching reads them 2 x n x n
    // times a start, and list indexing of records is the cost there.
    static float[] ax = new float[32], ay = new float[32], bx = new float[32], by = new float[32];

    static void Flatten(List<Point> points, ref float[] xs, ref float[] ys)
    {
        if (xs.Length < points.Count)
        {
            xs = new float[points.Count];
            ys = new float[points.Count];
        }
        for (int i = 0; i < points.Count; ++i)
        {
            xs[i] = points[i].position.x;
            ys[i] = points[i].position.y;
        }
    }

    public static float GreedyCloudMatch(List<Point> points, List<Point> template)
    {
        int n = points.Count;
        int m = System.Math.Min(n, template.Count);
        Flatten(points, ref ax, ref ay);
        Flatten(template, ref bx, ref by);
        int step = (int)Mathf.Floor(Mathf.Pow(n, 0.5f));
        float min = float.PositiveInfinity;
        for (int i = 0; i < n; i += step)
            min = Mathf.Min(min, Mathf.Min(CloudDistance(ax, ay, n, bx, by, m, i), CloudDistance(bx, by, m, ax, ay, n, i)));
        return min;
    }

    public static float CloudDistance(List<Point> a, List<Point> b, int start)
    {
        Flatten(a, ref ax, ref ay);
        Flatten(b, ref bx, ref by);
        return CloudDistance(ax, ay, a.Count, bx, by, b.Count, start);
    }

    // Squares further apart than this factor have roots that differ after
    // rounding to float (the roots' ratio exceeds 1 + 2^-22 by far).
    const float TieMargin = 1f + 1f / 65536f;

    static float Root(float square) { return (float)System.Math.Sqrt(square); }

    // The second cloud's points not matched yet, in their order: a matched
    // point leaves the list, so each search only visits the free ones.
    static float[] freeX = new float[32], freeY = new float[32];

    static float CloudDistance(float[] axs, float[] ays, int n, float[] bxs, float[] bys, int bCount, int start)
    {
        int free = System.Math.Min(n, bCount);
        if (freeX.Length < free)
        {
            freeX = new float[free];
            freeY = new float[free];
        }
        float[] fx = freeX, fy = freeY;
        for (int k = 0; k < free; ++k)
        {
            fx[k] = bxs[k];
            fy[k] = bys[k];
        }
        int i = start;
        float sum = 0f;
        for (int step = 0; step < n; ++step)
        {
            // The nearest free point by squared distance: the square root, the
            // loop's dearest step, is taken for the winner only. Squares so
            // close that their roots may round to one value are settled on the
            // roots, so the first point at the smallest rounded distance wins,
            // as when every distance is rooted.
            int index = -1;
            float nearestSquare = float.PositiveInfinity;
            float x = axs[i], y = ays[i];
            for (int j = 0; j < free; ++j)
            {
                float dx = x - fx[j], dy = y - fy[j];
                float square = dx * dx + dy * dy;
                if (square < nearestSquare && (square * TieMargin < nearestSquare || Root(square) < Root(nearestSquare)))
                {
                    nearestSquare = square;
                    index = j;
                }
            }
            if (index >= 0)
            {
                --free;
                for (int k = index; k < free; ++k)
                {
                    fx[k] = fx[k + 1];
                    fy[k] = fy[k + 1];
                }
                sum += (1f - step / (float)n) * Root(nearestSquare);
            }
            if (++i == n)
                i = 0;
        }
        return sum;
    }

    void OnDrawGizmos()
    {
        if (debugTemplate != null)
            DrawCloud(debugTemplate.points, Color.yellow);
        if (debugGesture != null)
            DrawCloud(debugGesture.normalizedPoints, Color.green);
    }

    static void DrawCloud(List<Point> points, Color color)
    {
        Gizmos.color = color;
        for (int i = 0; i < points.Count; ++i)
        {
            Vector3 p = 15f * (Vector3)points[i].position;
            Gizmos.DrawWireSphere(p, 0.01f);
            if (i > 0)
                Gizmos.DrawLine(15f * (Vector3)points[i - 1].position, p);
        }
    }
}
