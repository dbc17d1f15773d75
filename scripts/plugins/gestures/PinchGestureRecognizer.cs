// Follows two fingers moving apart or together and reports each change of the
// gap between them.
using NorvaEngine;

public class PinchGestureRecognizer : PhasedGestureRecognizer<PinchGestureRecord>
{
    public float minDOT = -0.7f;
    public float minDistance = 0.25f;

    public override string DefaultMessageName { get { return GestureNames.Pinch; } }
    public override GestureRecycleMode DefaultRecycleMode { get { return GestureRecycleMode.NextUpdate; } }
    public override bool UsesClusters { get { return false; } }

    public override int RequiredFingerCount
    {
        get { return 2; }
        set { TwoFingerKinds.RefuseFingerCount(this); }
    }

    protected override GameObject DefaultMessageSelection(PinchGestureRecord gesture) { return gesture.StartSelection; }

    protected override bool MayBegin(PinchGestureRecord gesture, ReadOnlyFingerList touches)
    {
        if (!base.MayBegin(gesture, touches))
            return false;
        TouchGestures.Finger f0 = touches.Get(0), f1 = touches.Get(1);
        if (!TouchGestures.BothMoving(f0, f1) || !TouchGestures.OpposedMotion(f0, f1, minDOT))
            return false;
        float startGap2 = (f0.startPosition - f1.startPosition).sqrMagnitude;
        float gap2 = (f0.position - f1.position).sqrMagnitude;
        return Mathf.Abs(startGap2 - gap2) >= InSquaredPixels(minDistance);
    }

    protected override void BeginStep(PinchGestureRecord gesture, ReadOnlyFingerList touches)
    {
        TouchGestures.Finger f0 = touches.Get(0), f1 = touches.Get(1);
        gesture.StartPosition = 0.5f * (f0.startPosition + f1.startPosition);
        gesture.Position = 0.5f * (f0.position + f1.position);
        gesture.gap = Vector2.Distance(f0.position, f1.position);
        gesture.delta = gesture.gap - Vector2.Distance(f0.previousPosition, f1.previousPosition);
    }

    protected override GestureState RecognizeStep(PinchGestureRecord gesture, ReadOnlyFingerList touches)
    {
        if (touches.Count != 2)
        {
            gesture.delta = 0f;
            return touches.Count < 2 ? GestureState.Ended : GestureState.Failed;
        }
        TouchGestures.Finger f0 = touches.Get(0), f1 = touches.Get(1);
        gesture.Position = 0.5f * (f0.position + f1.position);
        if (!TouchGestures.BothMoving(f0, f1))
            return GestureState.InProgress;
        float newGap = Vector2.Distance(f0.position, f1.position);
        float change = newGap - gesture.gap;
        gesture.gap = newGap;
        if (Mathf.Abs(change) > 0.001f && TouchGestures.OpposedMotion(f0, f1, minDOT))
        {
            gesture.delta = change;
            ReportGesture(gesture);
        }
        return GestureState.InProgress;
    }
}
