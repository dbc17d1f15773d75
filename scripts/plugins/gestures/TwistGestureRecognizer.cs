// Follows two fingers turning round each other (or one round a still one) and
// reports each change of angle, counter-clockwise positive.
using NorvaEngine;

public class TwistGestureRecognizer : PhasedGestureRecognizer<TwistGestureRecord>
{
    public TwistMode method = TwistMode.Standard;
    public float minDOT = -0.7f;
    public float minRotation = 1f;
    public float pivotMoveTolerance = 0.5f;

    public override string DefaultMessageName { get { return GestureNames.Twist; } }
    public override GestureRecycleMode DefaultRecycleMode { get { return GestureRecycleMode.NextUpdate; } }
    public override bool UsesClusters { get { return false; } }

    public override int RequiredFingerCount
    {
        get { return 2; }
        set { TwoFingerKinds.RefuseFingerCount(this); }
    }

    protected override GameObject DefaultMessageSelection(TwistGestureRecord gesture) { return gesture.StartSelection; }

    protected override void Reset(TwistGestureRecord gesture)
    {
        base.Reset(gesture);
        gesture.pivot = null;
    }

    public static float TwistAngle(TouchGestures.Finger f0, TouchGestures.Finger f1, Vector2 reference0, Vector2 reference1)
    {
        return 57.29578f * TouchGestures.TurnAngle((reference0 - reference1).normalized, (f0.position - f1.position).normalized);
    }

    TouchGestures.Finger PivotCandidate(TouchGestures.Finger f0, TouchGestures.Finger f1)
    {
        if (f0.IsMoving == f1.IsMoving)
            return null;
        TouchGestures.Finger still = f0.IsMoving ? f1 : f0;
        return still.distanceFromStart <= InPixels(pivotMoveTolerance) ? still : null;
    }

    protected override bool MayBegin(TwistGestureRecord gesture, ReadOnlyFingerList touches)
    {
        if (!base.MayBegin(gesture, touches))
            return false;
        TouchGestures.Finger f0 = touches.Get(0), f1 = touches.Get(1);
        if (method == TwistMode.Pivot)
        {
            if (PivotCandidate(f0, f1) == null)
                return false;
        }
        else if (!TouchGestures.BothMoving(f0, f1) || !TouchGestures.OpposedMotion(f0, f1, minDOT))
            return false;
        return Mathf.Abs(TwistAngle(f0, f1, f0.startPosition, f1.startPosition)) >= minRotation;
    }

    protected override void BeginStep(TwistGestureRecord gesture, ReadOnlyFingerList touches)
    {
        TouchGestures.Finger f0 = touches.Get(0), f1 = touches.Get(1);
        if (method == TwistMode.Pivot)
        {
            gesture.pivot = PivotCandidate(f0, f1);
            gesture.StartPosition = gesture.pivot.startPosition;
        }
        else
        {
            gesture.pivot = null;
            gesture.StartPosition = 0.5f * (f0.position + f1.position);
        }
        gesture.Position = gesture.StartPosition;
        gesture.totalRotation = 0f;
        gesture.deltaRotation = 0f;
    }

    protected override GestureState RecognizeStep(TwistGestureRecord gesture, ReadOnlyFingerList touches)
    {
        if (touches.Count != 2)
        {
            gesture.deltaRotation = 0f;
            return touches.Count < 2 ? GestureState.Ended : GestureState.Failed;
        }
        TouchGestures.Finger f0 = touches.Get(0), f1 = touches.Get(1);
        if (method == TwistMode.Pivot)
        {
            if (gesture.pivot == null)
            {
                Debug.LogWarning(name + ": a pivot twist without a pivot finger");
                return GestureState.Failed;
            }
            if (f0 != gesture.pivot && f1 != gesture.pivot)
            {
                Debug.LogWarning(name + ": the pivot finger of the twist was lifted");
                return GestureState.Failed;
            }
            gesture.Position = gesture.pivot.position;
        }
        else
            gesture.Position = 0.5f * (f0.position + f1.position);
        gesture.deltaRotation = TwistAngle(f0, f1, f0.previousPosition, f1.previousPosition);
        if (Mathf.Abs(gesture.deltaRotation) > 1.1754944E-38f)
        {
            gesture.totalRotation += gesture.deltaRotation;
            ReportGesture(gesture);
        }
        return GestureState.InProgress;
    }
}
