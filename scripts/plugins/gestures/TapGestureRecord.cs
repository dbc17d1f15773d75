// A tap or a series of taps being recognised.
public class TapGestureRecord : OneShotGesture
{
    public int taps;
    public bool down;
    public bool wasDown;
    public float lastDownTime;
    public float lastTapTime;
}
