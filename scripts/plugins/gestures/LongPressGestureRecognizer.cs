// Reports once when the required fingers have stayed still for the duration.
using NorvaEngine;

public class LongPressGestureRecognizer : OneShotGestureRecognizer<LongPressGestureRecord>
{
    public float duration = 1f;
    public float moveTolerance = 0.5f;

    public override string DefaultMessageName { get { return GestureNames.LongPress; } }

    protected override void BeginStep(LongPressGestureRecord gesture, ReadOnlyFingerList touches)
    {
        gesture.Position = gesture.StartPosition = touches.MeanPosition();
    }

    protected override GestureState RecognizeStep(LongPressGestureRecord gesture, ReadOnlyFingerList touches)
    {
        if (touches.Count != RequiredFingerCount)
            return GestureState.Failed;
        if (gesture.TimeSinceStart >= duration)
            return GestureState.Ended;
        if (touches.MeanDistanceFromStart() > InPixels(moveTolerance))
            return GestureState.Failed;
        return GestureState.InProgress;
    }
}
