// Reports a finger entering and leaving the objects under it while it is down.
using System;
using NorvaEngine;

public class FingerHoverWatcher : TypedFingerEventWatcher<FingerHoverEvent>
{
    public string messageName = GestureNames.FingerHover;
    public event Action<FingerHoverEvent> OnFingerHover;

    protected override void Start()
    {
        base.Start();
        if (raycaster == null)
            Debug.LogWarning("The hover detector on " + name + " has no screen picker and will find nothing to hover");
    }

    protected override void HandleFinger(TouchGestures.Finger finger)
    {
        FingerHoverEvent e = EventFor(finger);
        GameObject now = finger.IsDown ? ObjectUnder(finger.position) : null;
        if (now != e.hovered)
        {
            if (e.hovered != null)
                Fire(e, HoverPhase.Exit);
            if (now != null)
            {
                e.Selection = now;
                e.Raycast = lastRaycast;
                Fire(e, HoverPhase.Enter);
            }
        }
        e.hovered = now;
    }

    void Fire(FingerHoverEvent e, HoverPhase phase)
    {
        e.Name = messageName;
        e.phase = phase;
        if (OnFingerHover != null)
            OnFingerHover(e);
        SendFingerEvent(e);
    }
}
