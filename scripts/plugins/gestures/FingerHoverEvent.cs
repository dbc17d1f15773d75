// A finger entered or left an object.
using NorvaEngine;

public class FingerHoverEvent : FingerEvent
{
    public HoverPhase phase = HoverPhase.None;
    internal GameObject hovered;

    public HoverPhase Phase { get { return phase; } }
}
