// One event record of the detector's kind per finger slot, rebuilt whenever
// the gesture manager installs another input provider.
using System;
using System.Collections.Generic;

public abstract class TypedFingerEventWatcher<T> : FingerEventWatcher where T : FingerEvent, new()
{
    [NonSerialized] List<T> events = new List<T>();
    [NonSerialized] bool subscribed;

    public override Type EventKind { get { return typeof(T); } }

    protected override void Start()
    {
        base.Start();
        TouchGestures.OnInputProviderChanged += BuildEvents;
        subscribed = true;
        BuildEvents();
    }

    protected virtual void OnDestroy()
    {
        if (subscribed)
            TouchGestures.OnInputProviderChanged -= BuildEvents;
        subscribed = false;
    }

    protected virtual T MakeFingerEvent() { return new T(); }

    public void BuildEvents()
    {
        TouchGestures manager = TouchGestures.Instance;
        BuildEvents(manager != null ? manager.FingerSlots : 0);
    }

    public void BuildEvents(int count)
    {
        List<T> built = new List<T>(count);
        for (int i = 0; i < count; ++i)
        {
            T e = MakeFingerEvent();
            e.Detector = this;
            e.Finger = TouchGestures.FingerAt(i);
            built.Add(e);
        }
        events = built;
    }

    public T EventFor(TouchGestures.Finger finger) { return EventFor(finger.Index); }
    public T EventFor(int index) { return events[index]; }

    protected override void Update()
    {
        // A detector that has not started yet has no records to fill.
        if (events.Count > 0)
            base.Update();
    }
}
