// Follows a quick, straight stroke and reports one swipe when the fingers
// lift; a stroke that is too slow, bends too much or runs too far fails.
using NorvaEngine;

public class SwipeGestureRecognizer : OneShotGestureRecognizer<SwipeGestureRecord>
{
    public SwipeDirectionFlags validDirections = SwipeDirectionFlags.All;
    public float minDistance = 0.5f;
    public float maxDistance;
    public float minVelocity = 5f;
    public float maxDeviation = 25f;

    public override string DefaultMessageName { get { return GestureNames.Swipe; } }

    public bool AcceptsDirection(SwipeDirectionFlags direction)
    {
        return direction != SwipeDirectionFlags.None && (direction & ~validDirections) == 0;
    }

    protected override bool MayBegin(SwipeGestureRecord gesture, ReadOnlyFingerList touches)
    {
        return base.MayBegin(gesture, touches) && touches.MeanDistanceFromStart() >= 0.5f && touches.EveryFingerMoving() &&
               touches.SameHeading(0.35f);
    }

    protected override void BeginStep(SwipeGestureRecord gesture, ReadOnlyFingerList touches)
    {
        gesture.StartPosition = touches.MeanStartPosition();
        gesture.Position = touches.MeanPosition();
        gesture.move = Vector2.zero;
        gesture.samples = 0;
        gesture.deviation = 0f;
        gesture.direction = SwipeDirectionFlags.None;
    }

    protected override GestureState RecognizeStep(SwipeGestureRecord gesture, ReadOnlyFingerList touches)
    {
        float minDist = InPixels(minDistance);
        float maxDist = InPixels(maxDistance);
        if (touches.Count > RequiredFingerCount)
            return GestureState.Failed;
        if (touches.Count < RequiredFingerCount)
        {
            if (gesture.move.magnitude < Mathf.Max(1f, minDist))
                return GestureState.Failed;
            gesture.direction = TouchGestures.GetSwipeDirection(gesture.move, 1f);
            return GestureState.Ended;
        }
        Vector2 previousMove = gesture.move;
        gesture.Position = touches.MeanPosition();
        gesture.move = gesture.Position - gesture.StartPosition;
        float length = gesture.move.magnitude;
        if (maxDist > minDist && length > maxDist)
            return GestureState.Failed;
        float elapsed = gesture.TimeSinceStart;
        gesture.velocity = elapsed > 0f ? length / elapsed : 0f;
        if (gesture.samples > 2 && gesture.velocity < InPixels(minVelocity))
            return GestureState.Failed;
        if (length > 50f && gesture.samples > 2)
        {
            gesture.deviation += 57.29578f * TouchGestures.TurnAngle(previousMove, gesture.move);
            if (Mathf.Abs(gesture.deviation) > maxDeviation)
                return GestureState.Failed;
        }
        gesture.samples += 1;
        return GestureState.InProgress;
    }
}
