// A tap, or a series of taps, of the required fingers without moving and
// within time limits; reported once, when the last tap is released.
using NorvaEngine;

public class TapGestureRecognizer : OneShotGestureRecognizer<TapGestureRecord>
{
    public int requiredTaps = 1;
    public float moveTolerance = 0.5f;
    public float maxDuration;
    public float maxDelayBetweenTaps = 0.5f;

    public bool MultipleTaps { get { return requiredTaps > 1; } }
    public override string DefaultMessageName { get { return GestureNames.Tap; } }
    public override bool UsesClusters { get { return requiredTaps < 2; } }

    protected override void Reset(TapGestureRecord gesture)
    {
        gesture.taps = 0;
        gesture.down = false;
        gesture.wasDown = false;
        base.Reset(gesture);
    }

    protected override void BeginStep(TapGestureRecord gesture, ReadOnlyFingerList touches)
    {
        gesture.StartPosition = gesture.Position = touches.MeanPosition();
        gesture.lastTapTime = Time.time;
    }

    bool TimedOut(TapGestureRecord gesture)
    {
        if (maxDuration > 0f && gesture.TimeSinceStart > maxDuration)
            return true;
        return requiredTaps > 1 && maxDelayBetweenTaps > 0f && Time.time - gesture.lastTapTime > maxDelayBetweenTaps;
    }

    bool MovedTooFar(TapGestureRecord gesture, ReadOnlyFingerList touches)
    {
        return (touches.MeanPosition() - gesture.StartPosition).sqrMagnitude >= InSquaredPixels(moveTolerance);
    }

    protected override GestureState RecognizeStep(TapGestureRecord gesture, ReadOnlyFingerList touches)
    {
        return requiredTaps < 2 ? SingleTapStep(gesture, touches) : MultiTapStep(gesture, touches);
    }

    GestureState SingleTapStep(TapGestureRecord gesture, ReadOnlyFingerList touches)
    {
        if (touches.Count == RequiredFingerCount)
            return !TimedOut(gesture) && !MovedTooFar(gesture, touches) ? GestureState.InProgress : GestureState.Failed;
        return touches.Count == 0 ? GestureState.Ended : GestureState.Failed;
    }

    GestureState MultiTapStep(TapGestureRecord gesture, ReadOnlyFingerList touches)
    {
        float now = Time.time;
        gesture.wasDown = gesture.down;
        gesture.down = false;
        if (touches.Count == RequiredFingerCount)
        {
            gesture.down = true;
            gesture.lastDownTime = now;
        }
        else if (touches.Count > 0)
        {
            if (touches.Count < RequiredFingerCount)
            {
                if (now - gesture.lastDownTime > 0.25f)
                    return GestureState.Failed;
            }
            else if (!FreshTouches(touches))
                return GestureState.Failed;
        }
        if (TimedOut(gesture))
            return GestureState.Failed;
        if (gesture.down && MovedTooFar(gesture, touches))
            return GestureState.Retry;
        if (gesture.wasDown && !gesture.down)
        {
            gesture.taps += 1;
            gesture.lastTapTime = now;
            return gesture.taps >= requiredTaps ? GestureState.Ended : GestureState.InProgress;
        }
        return GestureState.InProgress;
    }
}
