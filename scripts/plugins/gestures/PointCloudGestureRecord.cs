// A drawn stroke: its samples, its normalised cloud and the template it matched.
using System.Collections.Generic;

public class PointCloudGestureRecord : OneShotGesture
{
    public readonly List<PointCloudRegognizer.Point> rawPoints = new List<PointCloudRegognizer.Point>(64);
    public readonly List<PointCloudRegognizer.Point> normalizedPoints = new List<PointCloudRegognizer.Point>(64);
    public PointCloudTemplate recognizedTemplate;
    public float matchDistance;
    public float matchScore;

    public PointCloudTemplate RecognizedTemplate { get { return recognizedTemplate; } }
    public float MatchDistance { get { return matchDistance; } }
    public float MatchScore { get { return matchScore; } }
}
