// Equips a scene with every finger-event detector and gesture recognizer in
// one step, all wired to one screen picker and one message target, so that a
// single object receives every finger event and gesture as a message.
using NorvaEngine;

public class TBGestureRig : MonoBehaviour
{
    public GameObject messageTarget;
    public ScreenPicker screenPicker;
    public int clusterCapacity = 2;

    public FingerDownWatcher FingerDown { get; set; }
    public FingerUpWatcher FingerUp { get; set; }
    public FingerHoverWatcher FingerHover { get; set; }
    public FingerMotionWatcher FingerMotion { get; set; }
    public DragGestureRecognizer Drag { get; set; }
    public TapGestureRecognizer Tap { get; set; }
    public SwipeGestureRecognizer Swipe { get; set; }
    public LongPressGestureRecognizer LongPress { get; set; }
    public TapGestureRecognizer DoubleTap { get; set; }
    public PinchGestureRecognizer Pinch { get; set; }
    public TwistGestureRecognizer Twist { get; set; }
    public DragGestureRecognizer TwoFingerDrag { get; set; }
    public TapGestureRecognizer TwoFingerTap { get; set; }
    public SwipeGestureRecognizer TwoFingerSwipe { get; set; }
    public LongPressGestureRecognizer TwoFingerLongPress { get; set; }

    public GameObject AddChildNode(string nodeName)
    {
        GameObject node = new GameObject(nodeName);
        node.transform.parent = transform;
        node.transform.localPosition = Vector3.zero;
        node.transform.localRotation = Quaternion.identity;
        return node;
    }

    T AddWatcher<T>(GameObject node) where T : FingerEventWatcher
    {
        T watcher = node.AddComponent<T>();
        watcher.raycaster = screenPicker;
        watcher.messageTarget = messageTarget;
        return watcher;
    }

    T AddRecognizer<T>(GameObject node) where T : GestureRecognizer
    {
        T recognizer = node.AddComponent<T>();
        recognizer.raycaster = screenPicker;
        recognizer.eventMessageTarget = messageTarget;
        if (recognizer.UsesClusters)
            recognizer.maxSimultaneousGestures = clusterCapacity;
        return recognizer;
    }

    T AddOneFinger<T>(GameObject node) where T : GestureRecognizer
    {
        T recognizer = AddRecognizer<T>(node);
        recognizer.RequiredFingerCount = 1;
        return recognizer;
    }

    T AddTwoFinger<T>(GameObject node) where T : GestureRecognizer
    {
        T recognizer = AddRecognizer<T>(node);
        // Pinch and twist are two-finger kinds already and refuse the setting.
        if (recognizer.RequiredFingerCount != 2)
            recognizer.RequiredFingerCount = 2;
        return recognizer;
    }

    T AddTwoFinger<T>(GameObject node, string messageName) where T : GestureRecognizer
    {
        T recognizer = AddTwoFinger<T>(node);
        recognizer.eventMessageName = messageName;
        return recognizer;
    }

    void Start()
    {
        if (messageTarget == null)
            messageTarget = gameObject;
        screenPicker = GetComponent<ScreenPicker>();
        if (screenPicker == null)
            screenPicker = gameObject.AddComponent<ScreenPicker>();
        if (TouchGestures.Instance == null)
            gameObject.AddComponent<TouchGestures>();

        GameObject fingerNode = AddChildNode(GestureNames.FingerEventsNode);
        FingerDown = AddWatcher<FingerDownWatcher>(fingerNode);
        FingerUp = AddWatcher<FingerUpWatcher>(fingerNode);
        FingerHover = AddWatcher<FingerHoverWatcher>(fingerNode);
        FingerMotion = AddWatcher<FingerMotionWatcher>(fingerNode);

        GameObject singleNode = AddChildNode(GestureNames.SingleFingerNode);
        Drag = AddOneFinger<DragGestureRecognizer>(singleNode);
        Tap = AddOneFinger<TapGestureRecognizer>(singleNode);
        Swipe = AddOneFinger<SwipeGestureRecognizer>(singleNode);
        LongPress = AddOneFinger<LongPressGestureRecognizer>(singleNode);
        DoubleTap = AddOneFinger<TapGestureRecognizer>(singleNode);
        DoubleTap.requiredTaps = 2;
        DoubleTap.eventMessageName = GestureNames.DoubleTap;

        GameObject twoNode = AddChildNode(GestureNames.TwoFingerNode);
        Pinch = AddTwoFinger<PinchGestureRecognizer>(twoNode);
        Twist = AddTwoFinger<TwistGestureRecognizer>(twoNode);
        TwoFingerDrag = AddTwoFinger<DragGestureRecognizer>(twoNode, GestureNames.TwoFingerDrag);
        TwoFingerTap = AddTwoFinger<TapGestureRecognizer>(twoNode, GestureNames.TwoFingerTap);
        TwoFingerSwipe = AddTwoFinger<SwipeGestureRecognizer>(twoNode, GestureNames.TwoFingerSwipe);
        TwoFingerLongPress = AddTwoFinger<LongPressGestureRecognizer>(twoNode, GestureNames.TwoFingerLongPress);
    }
}
