// When a rectangle applies its anchors.
public enum UIAnchorUpdate
{
    WhenEnabled = 0,
    EveryFrame = 1,
    AtStart = 2,
}
