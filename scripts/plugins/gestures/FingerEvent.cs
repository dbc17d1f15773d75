// One finger's event as a detector dispatches it; one record per finger per
// detector, reused every time.
using System;
using NorvaEngine;

public abstract class FingerEvent
{
    public ScreenRaycastData raycast;

    public FingerEventWatcher Detector { get; set; }
    public TouchGestures.Finger Finger { get; set; }
    public string Name { get; set; }
    public GameObject Selection { get; set; }
    public ScreenRaycastData Raycast { get { return raycast; } set { raycast = value; } }

    protected FingerEvent() { Name = ""; }

    public virtual Vector2 Position
    {
        get { return Finger.position; }
        set { throw new NotSupportedException("Setting the position of a " + GetType().Name + " is not supported"); }
    }
}
