// Follows the required fingers once they have moved beyond a tolerance, and
// reports every update until they lift.
using NorvaEngine;

public class DragGestureRecognizer : PhasedGestureRecognizer<DragGestureRecord>
{
    public float moveTolerance = 0.25f;
    public bool applySameDirectionConstraint;

    public override string DefaultMessageName { get { return GestureNames.Drag; } }

    protected override GameObject DefaultMessageSelection(DragGestureRecord gesture) { return gesture.StartSelection; }

    bool ConstrainedHeading { get { return RequiredFingerCount > 1 && applySameDirectionConstraint; } }

    protected override bool MayBegin(DragGestureRecord gesture, ReadOnlyFingerList touches)
    {
        if (!base.MayBegin(gesture, touches))
            return false;
        if (touches.MeanDistanceFromStart() < InPixels(moveTolerance) || !touches.EveryFingerMoving())
            return false;
        return !ConstrainedHeading || touches.SameHeading(0.35f);
    }

    protected override void BeginStep(DragGestureRecord gesture, ReadOnlyFingerList touches)
    {
        gesture.Position = touches.MeanPosition();
        gesture.StartPosition = touches.MeanStartPosition();
        gesture.deltaMove = gesture.Position - gesture.StartPosition;
        gesture.lastDelta = Vector2.zero;
        gesture.lastPosition = gesture.Position;
    }

    protected override GestureState RecognizeStep(DragGestureRecord gesture, ReadOnlyFingerList touches)
    {
        if (touches.Count != RequiredFingerCount)
            return touches.Count < RequiredFingerCount ? GestureState.Ended : GestureState.Failed;
        if (ConstrainedHeading && touches.EveryFingerMoving() && !touches.SameHeading(0.35f))
            return GestureState.Failed;
        gesture.Position = touches.MeanPosition();
        gesture.lastDelta = gesture.deltaMove;
        gesture.deltaMove = gesture.Position - gesture.lastPosition;
        if (gesture.deltaMove.sqrMagnitude > 0f || gesture.lastDelta.sqrMagnitude > 0f)
            gesture.lastPosition = gesture.Position;
        ReportGesture(gesture);
        return GestureState.InProgress;
    }
}
