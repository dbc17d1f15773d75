// The kind of input behind the event camera's current event.
public enum UIInputScheme
{
    MouseInput = 0,
    TouchInput = 1,
    PadInput = 2,
}
