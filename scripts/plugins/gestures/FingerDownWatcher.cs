// Reports a finger that went down.
using System;

public class FingerDownWatcher : TypedFingerEventWatcher<FingerDownEvent>
{
    public string messageName = GestureNames.FingerDown;
    public event Action<FingerDownEvent> OnFingerDown;

    protected override void HandleFinger(TouchGestures.Finger finger)
    {
        if (!finger.IsDown || finger.WasDown)
            return;
        FingerDownEvent e = EventFor(finger);
        e.Name = messageName;
        PickUnder(e);
        if (OnFingerDown != null)
            OnFingerDown(e);
        SendFingerEvent(e);
    }
}
