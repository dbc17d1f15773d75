// The curve a route travel follows: a Catmull-Rom spline over its own copy of
// the control points (the first and last only guide the ends).
using NorvaEngine;

public class TweenSpline
{
    public Vector3[] points;

    public TweenSpline(Vector3[] points)
    {
        this.points = new Vector3[points.Length];
        System.Array.Copy(points, this.points, points.Length);
    }

    // Every section gets the same share of the fraction; fewer than four
    // points, or a fraction below 0, raise the index-out-of-range error.
    public Vector3 PointAt(float fraction) { return Tween.CurvePoint(points, fraction); }
}
