// Where the gesture manager reads raw input from: for each finger slot,
// whether that finger is down and where.
using NorvaEngine;

public abstract class InputProvider : MonoBehaviour
{
    int sampledFrame = -1;

    public abstract void ReadFinger(int fingerIndex, out bool down, out Vector2 position);
    public abstract int MaxFingersDown();

    // The provider's look at this frame's input, taken once however many ask.
    protected virtual void SampleFrame() { }

    protected virtual void Update() { RefreshOnce(); }

    internal void RefreshOnce()
    {
        if (sampledFrame == Time.frameCount)
            return;
        sampledFrame = Time.frameCount;
        SampleFrame();
    }
}
