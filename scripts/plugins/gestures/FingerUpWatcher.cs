// Reports a finger that went up, with how long it was held.
using System;
using NorvaEngine;

public class FingerUpWatcher : TypedFingerEventWatcher<FingerUpEvent>
{
    public string messageName = GestureNames.FingerUp;
    public event Action<FingerUpEvent> OnFingerUp;

    protected override void HandleFinger(TouchGestures.Finger finger)
    {
        if (finger.IsDown || !finger.WasDown)
            return;
        FingerUpEvent e = EventFor(finger);
        e.Name = messageName;
        e.timeHeldDown = Mathf.Max(0f, Time.time - finger.startTime);
        PickUnder(e);
        if (OnFingerUp != null)
            OnFingerUp(e);
        SendFingerEvent(e);
    }
}
