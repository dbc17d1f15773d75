// Measures unscaled frame time in whole milliseconds: the part of a frame
// below a millisecond is carried into the next one, and a long pause counts
// as one second.
using NorvaEngine;

public class UIRealDeltaTracker : MonoBehaviour
{
    // The clock it reads; real time since start-up unless a test sets another.
    public static System.Func<float> clock = () => Time.realtimeSinceStartup;

    [System.NonSerialized] protected float time;
    [System.NonSerialized] protected float lastTime;
    [System.NonSerialized] protected float delta;
    [System.NonSerialized] protected float remainder;
    [System.NonSerialized] protected bool started;

    public float CurrentTime { get { return time; } }

    public float Delta { get { return delta; } }

    public float Remainder { get { return remainder; } }

    public virtual void Start()
    {
        started = true;
        delta = 0f;
        lastTime = clock();
    }

    public void Update() { Step(); }

    public float Step()
    {
        float now = clock();
        time = now;
        if (started)
        {
            remainder += Mathf.Max(0f, now - lastTime);
            delta = (float)System.Math.Round(remainder * 1000f, System.MidpointRounding.ToEven) * 0.001f;
            remainder -= delta;
            delta = Mathf.Min(delta, 1f);
            lastTime = now;
        }
        else
        {
            started = true;
            lastTime = now;
            delta = 0f;
        }
        return delta;
    }
}
