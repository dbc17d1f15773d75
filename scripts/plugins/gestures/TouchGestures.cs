// The root of the touch-gesture kit: once a frame it reads every finger slot
// from the installed input provider and keeps the finger records that the
// recognizers, the finger-event detectors and the cluster manager read. It
// also owns the program-wide gesture and finger events, the touch filter, the
// registry of enabled recognizers, the choice of provider, the screen
// density and the kit's small geometric helpers.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class TouchGestures : MonoBehaviour
{
    // One finger slot of the manager.
    public class Finger
    {
        readonly int index;
        public FingerTouchPhase phase = FingerTouchPhase.None;
        public FingerTouchPhase previousPhase = FingerTouchPhase.None;
        public Vector2 position, startPosition, previousPosition, deltaPosition;
        public float startTime, lastMoveTime, distanceFromStart, timeStationary;
        public bool moved;
        public bool filteredOut = true;
        public readonly List<GestureRecognizer> gestureRecognizers = new List<GestureRecognizer>();

        public Finger(int index) { this.index = index; }

        public int Index { get { return index; } }
        public bool IsDown { get { return phase != FingerTouchPhase.None; } }
        public bool WasDown { get { return previousPhase != FingerTouchPhase.None; } }
        public bool IsMoving { get { return phase == FingerTouchPhase.Moving; } }
        public bool WasMoving { get { return previousPhase == FingerTouchPhase.Moving; } }
        public bool IsStationary { get { return phase == FingerTouchPhase.Stationary; } }
        public bool WasStationary { get { return previousPhase == FingerTouchPhase.Stationary; } }

        public override string ToString() { return GestureNames.FingerPrefix + index; }

        internal void Update(bool down, Vector2 at, TouchGestures manager)
        {
            if (filteredOut && !down)
                filteredOut = false;
            if (phase == FingerTouchPhase.None && down && !manager.AcceptsTouch(index, at))
            {
                filteredOut = true;
                down = false;
            }
            previousPhase = phase;
            if (!down)
            {
                phase = FingerTouchPhase.None;
                return;
            }
            float now = Time.time;
            if (previousPhase == FingerTouchPhase.None)
            {
                phase = FingerTouchPhase.Begin;
                position = startPosition = previousPosition = at;
                deltaPosition = Vector2.zero;
                moved = false;
                lastMoveTime = 0f;
                startTime = now;
                timeStationary = 0f;
                distanceFromStart = 0f;
                return;
            }
            previousPosition = position;
            position = at;
            distanceFromStart = Vector2.Distance(startPosition, position);
            deltaPosition = position - previousPosition;
            if (deltaPosition.sqrMagnitude > 0f)
            {
                lastMoveTime = now;
                phase = FingerTouchPhase.Moving;
            }
            else if (phase != FingerTouchPhase.Moving || now - lastMoveTime > 0.05f)
            {
                // A finger that stops keeps moving for a moment: one still frame
                // inside a stroke is not a stop.
                phase = FingerTouchPhase.Stationary;
            }
            if (phase == FingerTouchPhase.Moving)
                moved = true;
            else if (previousPhase == FingerTouchPhase.Stationary)
                timeStationary += Time.deltaTime;
            else
                timeStationary = 0f;
        }
    }

    public InputProvider mouseInputProvider;
    public InputProvider touchInputProvider;
    public bool makePersistent = true;
    public bool keepSecondSetting = true;
    public Transform[] fingerNodes;

    [NonSerialized] FingerClusterManager defaultClusterManager;
    [NonSerialized] InputProvider installedProvider;
    [NonSerialized] Finger[] fingers = new Finger[0];
    [NonSerialized] TouchFingerList touches = new TouchFingerList();
    [NonSerialized] Func<int, Vector2, bool> touchFilter;
    [NonSerialized] int updatedFrame = -1;

    static TouchGestures instance;
    static readonly List<GestureRecognizer> recognizers = new List<GestureRecognizer>();
    static readonly int[] touchPlatforms = { 8, 11, 22, 21 };
    static readonly SwipeDirectionFlags[] swipeDirections = {
        SwipeDirectionFlags.Right, SwipeDirectionFlags.UpperRight, SwipeDirectionFlags.Up, SwipeDirectionFlags.UpperLeft,
        SwipeDirectionFlags.Left, SwipeDirectionFlags.LowerLeft, SwipeDirectionFlags.Down, SwipeDirectionFlags.LowerRight,
    };
    static float screenDensity;

    public static event Action<Gesture> OnGestureEvent;
    public static event Action<FingerEvent> OnFingerEvent;
    public static event Action OnInputProviderChanged;

    public static TouchGestures Instance { get { return instance; } }
    public static FingerClusterManager SharedClusterManager { get { return instance != null ? instance.defaultClusterManager : null; } }
    public static Finger FingerAt(int index) { return instance.fingers[index]; }
    public static ReadOnlyFingerList DownFingers { get { return instance.touches; } }
    public static List<GestureRecognizer> ActiveRecognizers { get { return recognizers; } }

    public static void Register(GestureRecognizer recognizer)
    {
        if (!recognizers.Contains(recognizer))
            recognizers.Add(recognizer);
    }

    public static void Unregister(GestureRecognizer recognizer) { recognizers.Remove(recognizer); }

    public static Func<int, Vector2, bool> TouchVeto
    {
        get { return instance != null ? instance.touchFilter : null; }
        set { if (instance != null) instance.touchFilter = value; }
    }

    public static void Broadcast(Gesture gesture)
    {
        if (OnGestureEvent != null)
            OnGestureEvent(gesture);
    }

    public static void Broadcast(FingerEvent fingerEvent)
    {
        if (OnFingerEvent != null)
            OnFingerEvent(fingerEvent);
    }

    public static bool IsTouchPlatform(int platform) { return Array.IndexOf(touchPlatforms, platform) >= 0; }

    public InputProvider InstalledProvider { get { return installedProvider; } }
    public int FingerSlots { get { return installedProvider != null ? installedProvider.MaxFingersDown() : 0; } }

    public bool AcceptsTouch(int index, Vector2 position) { return touchFilter == null || touchFilter(index, position); }

    void Awake() { CheckInstance(); }
    void OnEnable() { CheckInstance(); }

    void CheckInstance()
    {
        if (instance == null)
        {
            instance = this;
            SelectProvider();
            defaultClusterManager = GetComponent<FingerClusterManager>();
            if (defaultClusterManager == null)
                defaultClusterManager = gameObject.AddComponent<FingerClusterManager>();
        }
        else if (instance != this)
        {
            Debug.LogWarning("There is already a gesture manager in the scene (" + instance.name + "): destroying " + name);
            Destroy(gameObject);
        }
    }

    void Start()
    {
        if (makePersistent)
            Application.DontDestroyOnLoad(gameObject);
    }

    void OnDestroy()
    {
        if (instance == this)
            instance = null;
    }

    void SelectProvider()
    {
        bool touchScreen = IsTouchPlatform((int)Application.platform);
        InputProviderSelection selection = new InputProviderSelection(touchScreen ? touchInputProvider : mouseInputProvider);
        gameObject.SendMessage(GestureNames.ProviderSelection, selection, SendMessageOptions.DontRequireReceiver);
        if (selection.providerPrefab != null)
            UseInputProvider(selection.providerPrefab);
        else
            InstallDefaultProvider(touchScreen);
    }

    // A scene that names no provider prefab (a manager added by a script, say)
    // gets a provider of the platform's kind with its defaults.
    void InstallDefaultProvider(bool touchScreen)
    {
        GameObject holder = new GameObject(touchScreen ? "TouchInputProvider" : "MouseInputProvider");
        holder.transform.parent = transform;
        InputProvider provider =
            touchScreen ? (InputProvider)holder.AddComponent<TouchInputProvider>() : holder.AddComponent<MouseInputProvider>();
        Install(provider);
    }

    public void UseInputProvider(InputProvider prefab)
    {
        if (prefab == null)
        {
            Debug.LogError("Invalid input provider: none given");
            return;
        }
        Debug.Log("Using input provider " + prefab.name);
        GameObject copy = (GameObject)Instantiate(prefab.gameObject);
        copy.name = prefab.name;
        copy.transform.parent = transform;
        Install(copy.GetComponent<InputProvider>());
    }

    void Install(InputProvider provider)
    {
        if (installedProvider != null && installedProvider.gameObject != provider.gameObject)
            Destroy(installedProvider.gameObject);
        installedProvider = provider;
        int slots = FingerSlots;
        fingers = new Finger[slots];
        for (int i = 0; i < slots; ++i)
            fingers[i] = new Finger(i);
        touches = new TouchFingerList();
        if (OnInputProviderChanged != null)
            OnInputProviderChanged();
    }

    void Update() { RefreshFingers(); }

    // Readers of the fingers ask for this first, so they see this frame's
    // fingers whatever order the components update in.
    internal void RefreshFingers()
    {
        if (installedProvider == null || updatedFrame == Time.frameCount)
            return;
        updatedFrame = Time.frameCount;
        installedProvider.RefreshOnce();
        touches.Clear();
        for (int i = 0; i < fingers.Length; ++i)
        {
            bool down = false;
            Vector2 at = Vector2.zero;
            installedProvider.ReadFinger(i, out down, out at);
            Finger finger = fingers[i];
            finger.Update(down, at, this);
            if (finger.IsDown)
                touches.Add(finger);
        }
    }

    internal static void RefreshNow()
    {
        if (instance != null)
            instance.RefreshFingers();
    }

    public void CreateFingerNodes()
    {
        if (fingerNodes != null)
            foreach (Transform node in fingerNodes)
                if (node != null)
                    Destroy(node.gameObject);
        fingerNodes = new Transform[fingers.Length];
        for (int i = 0; i < fingers.Length; ++i)
        {
            GameObject node = new GameObject(GestureNames.FingerPrefix + i);
            node.transform.parent = transform;
            fingerNodes[i] = node.transform;
        }
    }

    // Density and units.

    public static float ScreenDensity
    {
        get
        {
            if (screenDensity > 0f)
                return screenDensity;
            float dpi = Screen.dpi;
            if (dpi <= 0f)
                dpi = 96f;
            int model = (int)iPhone.generation;
            if ((model == 0 || model == 10001 || model == 10002) && Screen.width == 2048 && Screen.height == 1536 && dpi == 260f)
                dpi = 326f;
            screenDensity = dpi;
            return dpi;
        }
        set { screenDensity = value; }
    }

    public static float Convert(float distance, LengthUnit from, LengthUnit to)
    {
        float d = ScreenDensity;
        float pixels;
        switch (from)
        {
        case LengthUnit.Inches: pixels = distance * d; break;
        case LengthUnit.Centimeters: pixels = distance * 0.3937008f * d; break;
        default: pixels = distance; break;
        }
        switch (to)
        {
        case LengthUnit.Inches: return pixels / d;
        case LengthUnit.Centimeters: return pixels / d * 2.54f;
        default: return pixels;
        }
    }

    public static Vector2 Convert(Vector2 v, LengthUnit from, LengthUnit to)
    {
        return new Vector2(Convert(v.x, from, to), Convert(v.y, from, to));
    }

    // Direction and geometry.

    public static SwipeDirectionFlags GetSwipeDirection(Vector2 direction) { return GetSwipeDirection(direction, 1f); }

    public static SwipeDirectionFlags GetSwipeDirection(Vector2 direction, float tolerance)
    {
        float maxDeviation = Mathf.Max(Mathf.Clamp01(tolerance) * 22.5f, 0.0001f);
        float angle = WrapDegrees(Mathf.Atan2(direction.y, direction.x) * 57.29578f);
        if (angle >= 337.5f)
            angle -= 360f;
        for (int i = 0; i < 8; ++i)
        {
            float reference = 45f * i;
            if (angle > reference + 22.5f)
                continue;
            return angle >= reference - maxDeviation && angle <= reference + maxDeviation ? swipeDirections[i]
                                                                                       : SwipeDirectionFlags.None;
        }
        return SwipeDirectionFlags.None;
    }

    public static bool BothMoving(Finger finger0, Finger finger1) { return finger0.IsMoving && finger1.IsMoving; }

    public static bool OpposedMotion(Finger finger0, Finger finger1, float minDot)
    {
        return Vector2.Dot(finger0.deltaPosition.normalized, finger1.deltaPosition.normalized) < minDot;
    }

    public static float TurnAngle(Vector2 from, Vector2 to)
    {
        return Mathf.Atan2(from.x * to.y - from.y * to.x, Vector2.Dot(from, to));
    }

    public static float WrapDegrees(float angle)
    {
        float r = angle % 360f;
        return r < 0f ? r + 360f : r;
    }
}
