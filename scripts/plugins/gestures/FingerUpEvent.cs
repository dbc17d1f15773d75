// A finger went up, after being held for a time.
public class FingerUpEvent : FingerEvent
{
    public float timeHeldDown;

    public float TimeHeldDown { get { return timeHeldDown; } }
}
