// Fingers from the platform's touches: a finger slot follows the touch whose
// identifier (less the offset) is its index.
using NorvaEngine;

public class TouchInputProvider : InputProvider
{
    public int maxTouches = 5;
    public int touchIdOffset;
    public bool keepSecondSetting = true;

    int[] fingerToTouch;
    readonly Touch nullTouch = new Touch();

    void Start() { MakeMap(); }

    void MakeMap()
    {
        if (fingerToTouch == null || fingerToTouch.Length != maxTouches)
            fingerToTouch = new int[maxTouches];
    }

    public override int MaxFingersDown() { return maxTouches; }

    protected override void SampleFrame()
    {
        MakeMap();
        for (int i = 0; i < fingerToTouch.Length; ++i)
            fingerToTouch[i] = -1;
        int count = Input.touchCount;
        for (int i = 0; i < count; ++i)
        {
            int id = Input.GetTouch(i).fingerId - touchIdOffset;
            if (id >= 0 && id < maxTouches)
                fingerToTouch[id] = i;
        }
    }

    public bool HasTouch(int i) { return fingerToTouch != null && fingerToTouch[i] != -1; }

    public Touch TouchFor(int i) { return HasTouch(i) ? Input.GetTouch(fingerToTouch[i]) : nullTouch; }

    public override void ReadFinger(int fingerIndex, out bool down, out Vector2 position)
    {
        down = false;
        position = Vector2.zero;
        if (!HasTouch(fingerIndex))
            return;
        Touch touch = TouchFor(fingerIndex);
        if (touch.phase != TouchPhase.Ended && touch.phase != TouchPhase.Canceled)
        {
            down = true;
            position = touch.position;
        }
    }
}
