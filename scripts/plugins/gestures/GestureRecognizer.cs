// The component base of every gesture recognizer: the settings the kinds
// share, registration with the gesture manager, unit conversion and the
// ownership marks on fingers. The pool and the state machine are in
// TypedGestureRecognizer.
using System;
using NorvaEngine;

public abstract class GestureRecognizer : MonoBehaviour
{
    protected static readonly TouchFingerList EmptyFingers = new TouchFingerList();

    public ScreenPicker raycaster;
    public FingerClusterManager clusterManager;
    public GestureBeginFilter beginFilter;
    public string eventMessageName = "";
    public GameObject eventMessageTarget;
    public int requiredFingerCount = 1;
    public LengthUnit distanceUnit = LengthUnit.Centimeters;
    public int maxSimultaneousGestures = 1;
    public GestureRecycleMode resetMode = GestureRecycleMode.Default;
    public bool useSendMessage = true;
    public MessageSelectionTarget sendMessageToSelection = MessageSelectionTarget.Default;
    public bool isExclusive;

    protected virtual void Start()
    {
        if (TouchGestures.Instance == null)
        {
            Debug.LogWarning("No gesture manager in the scene: disabling " + name + " (" + GetType().Name + ")");
            enabled = false;
        }
        else if (clusterManager == null && UsesClusters)
        {
            clusterManager = GetComponent<FingerClusterManager>();
            if (clusterManager == null)
                clusterManager = TouchGestures.SharedClusterManager;
        }
        BuildPool();
    }

    protected virtual void OnDisable()
    {
        if (TouchGestures.Instance != null)
            TouchGestures.Unregister(this);
    }

    protected virtual void OnEnable()
    {
        if (TouchGestures.Instance != null)
            TouchGestures.Register(this);
        else
            Debug.LogError("No gesture manager to register " + name + " (" + GetType().Name + ") with");
    }

    protected virtual void Awake()
    {
        if (string.IsNullOrEmpty(eventMessageName))
            eventMessageName = DefaultMessageName;
        if (resetMode == GestureRecycleMode.Default)
            resetMode = DefaultRecycleMode;
        if (eventMessageTarget == null)
            eventMessageTarget = gameObject;
        if (raycaster == null)
            raycaster = GetComponent<ScreenPicker>();
    }

    public abstract Type GestureKind { get; }
    public abstract string DefaultMessageName { get; }
    public virtual GestureRecycleMode DefaultRecycleMode { get { return GestureRecycleMode.AfterRelease; } }
    public virtual bool UsesClusters { get { return true; } }

    public virtual int RequiredFingerCount
    {
        get { return requiredFingerCount; }
        set { requiredFingerCount = value; }
    }

    protected abstract void BuildPool();

    public float InPixels(float distance) { return TouchGestures.Convert(distance, distanceUnit, LengthUnit.Pixels); }

    public float InSquaredPixels(float distance)
    {
        float pixels = InPixels(distance);
        return pixels * pixels;
    }

    protected void HoldFinger(TouchGestures.Finger finger)
    {
        if (!finger.gestureRecognizers.Contains(this))
            finger.gestureRecognizers.Add(this);
    }

    protected void DropFinger(TouchGestures.Finger finger) { finger.gestureRecognizers.Remove(this); }

    protected bool FreshTouches(ReadOnlyFingerList touches)
    {
        TouchGestures.Finger oldest = touches.OldestFinger();
        return oldest != null && Time.time - oldest.startTime < 0.25f;
    }
}
