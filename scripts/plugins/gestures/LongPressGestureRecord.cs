// A press held still.
public class LongPressGestureRecord : OneShotGesture
{
}
