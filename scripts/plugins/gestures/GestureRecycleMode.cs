// When a gesture that ended or failed becomes ready again.
public enum GestureRecycleMode
{
    Default = 0,
    NextUpdate = 1,
    AfterRelease = 2,
}
