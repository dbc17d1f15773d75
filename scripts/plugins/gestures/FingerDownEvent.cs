// A finger went down.
public class FingerDownEvent : FingerEvent
{
}
