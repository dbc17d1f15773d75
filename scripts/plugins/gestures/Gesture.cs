// The record of one gesture being recognised: the fingers it holds, where and
// when it started, where it is, what lies under it and its state. Each
// recognizer keeps a fixed pool of them and recycles them.
using System;
using NorvaEngine;

public abstract class Gesture
{
    TouchFingerList fingers = new TouchFingerList();
    GestureState state = GestureState.Ready;
    GestureState previousState = GestureState.Ready;
    public ScreenRaycastData raycast;

    public GestureRecognizer Recognizer { get; set; }
    public TouchFingerList Fingers { get { return fingers; } set { fingers = value; } }
    public GameObject StartSelection { get; set; }
    public GameObject Selection { get; set; }
    public ScreenRaycastData Raycast { get { return raycast; } set { raycast = value; } }
    public int ClusterId { get; set; }
    public float StartTime { get; set; }
    public Vector2 StartPosition { get; set; }
    public Vector2 Position { get; set; }

    public event Action<Gesture> OnStateChanged;

    public GestureState State
    {
        get { return state; }
        set
        {
            if (value == state)
                return;
            previousState = state;
            state = value;
            if (OnStateChanged != null)
                OnStateChanged(this);
        }
    }

    public GestureState PriorState { get { return previousState; } }
    public float TimeSinceStart { get { return Time.time - StartTime; } }

    public GameObject ObjectUnder(ScreenPicker raycaster, Vector2 screenPosition)
    {
        if (raycaster != null && raycaster.enabled && raycaster.Raycast(screenPosition, out raycast))
            return raycast.GameObject;
        return null;
    }

    public void RefreshStartSelection(ScreenPicker raycaster) { StartSelection = Selection = ObjectUnder(raycaster, StartPosition); }
    public void RefreshSelection(ScreenPicker raycaster) { Selection = ObjectUnder(raycaster, Position); }

    public static implicit operator bool(Gesture gesture) { return gesture != null; }
}
