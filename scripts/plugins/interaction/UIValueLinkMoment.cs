// When in the frame a value link copies.
public enum UIValueLinkMoment
{
    OnStart = 0,
    OnUpdate = 1,
    OnLateUpdate = 2,
    OnFixedUpdate = 3,
}
