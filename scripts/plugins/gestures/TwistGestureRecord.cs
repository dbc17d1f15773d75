// Two fingers turning round each other, or one round a still pivot finger.
public class TwistGestureRecord : PhasedGesture
{
    public TouchGestures.Finger pivot;
    public float deltaRotation;
    public float totalRotation;

    public float DeltaRotation { get { return deltaRotation; } }
    public float TotalRotation { get { return totalRotation; } }
}
