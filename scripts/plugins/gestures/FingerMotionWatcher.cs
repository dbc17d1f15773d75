// Reports a finger's moving and standing still as episodes that start, update
// and end; a finger that stops gives, in one frame, move-ended,
// stationary-started and stationary-updated, with one pick.
using System;
using NorvaEngine;

public class FingerMotionWatcher : TypedFingerEventWatcher<FingerMotionEvent>
{
    public string moveMessageName = GestureNames.FingerMove;
    public string stationaryMessageName = GestureNames.FingerStationary;
    public bool trackMove = true;
    public bool trackStationary = true;
    public event Action<FingerMotionEvent> OnFingerMove;
    public event Action<FingerMotionEvent> OnFingerStationary;

    bool Fire(FingerMotionEvent e, MotionKind kind, MotionPhase phase, Vector2 position, bool updateSelection)
    {
        if ((kind == MotionKind.Move && !trackMove) || (kind == MotionKind.Stationary && !trackStationary))
            return false;
        e.phase = phase;
        e.Position = position;
        if (phase == MotionPhase.Started)
            e.startTime = Time.time;
        if (updateSelection)
            PickUnder(e);
        if (kind == MotionKind.Move)
        {
            e.Name = moveMessageName;
            if (OnFingerMove != null)
                OnFingerMove(e);
        }
        else if (kind == MotionKind.Stationary)
        {
            e.Name = stationaryMessageName;
            if (OnFingerStationary != null)
                OnFingerStationary(e);
        }
        else
        {
            Debug.LogWarning("Unknown finger motion kind " + kind);
            return false;
        }
        SendFingerEvent(e);
        return true;
    }

    protected override void HandleFinger(TouchGestures.Finger finger)
    {
        FingerMotionEvent e = EventFor(finger);
        if (finger.phase == finger.previousPhase)
        {
            if (finger.phase == FingerTouchPhase.Moving)
                Fire(e, MotionKind.Move, MotionPhase.Updated, finger.position, true);
            else if (finger.phase == FingerTouchPhase.Stationary)
                Fire(e, MotionKind.Stationary, MotionPhase.Updated, finger.position, true);
            return;
        }
        bool ended = false;
        if (finger.previousPhase == FingerTouchPhase.Moving)
            ended = Fire(e, MotionKind.Move, MotionPhase.Ended, finger.position, true);
        else if (finger.previousPhase == FingerTouchPhase.Stationary)
            ended = Fire(e, MotionKind.Stationary, MotionPhase.Ended, finger.previousPosition, true);
        MotionKind kind;
        bool started;
        if (finger.phase == FingerTouchPhase.Moving)
        {
            kind = MotionKind.Move;
            started = Fire(e, kind, MotionPhase.Started, finger.previousPosition, !ended);
        }
        else if (finger.phase == FingerTouchPhase.Stationary)
        {
            kind = MotionKind.Stationary;
            started = Fire(e, kind, MotionPhase.Started, finger.position, !ended);
        }
        else
            return;
        Fire(e, kind, MotionPhase.Updated, finger.position, !ended && !started);
    }
}
