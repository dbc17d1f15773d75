// The base of the finger-event detectors: watches the fingers every frame (all
// of them or one), picks the object under a finger and dispatches an event to
// the manager's finger event and as a message to the target and the picked object.
using NorvaEngine;

public abstract class FingerEventWatcher : MonoBehaviour
{
    public ScreenPicker raycaster;
    public GameObject messageTarget;
    public int fingerIndexFilter = -1;
    public bool useSendMessage = true;
    public bool sendMessageToSelection = true;

    protected ScreenRaycastData lastRaycast;

    public ScreenRaycastData Raycast { get { return lastRaycast; } }

    public abstract System.Type EventKind { get; }
    protected abstract void HandleFinger(TouchGestures.Finger finger);

    protected virtual void Awake()
    {
        if (raycaster == null)
            raycaster = GetComponent<ScreenPicker>();
        if (messageTarget == null)
            messageTarget = gameObject;
    }

    protected virtual void Start() { }

    protected virtual void Update() { HandleFingers(); }

    public void HandleFingers()
    {
        TouchGestures manager = TouchGestures.Instance;
        if (manager == null)
            return;
        manager.RefreshFingers();
        int slots = manager.FingerSlots;
        if (fingerIndexFilter >= 0 && fingerIndexFilter < slots)
            HandleFinger(TouchGestures.FingerAt(fingerIndexFilter));
        else
            for (int i = 0; i < slots; ++i)
                HandleFinger(TouchGestures.FingerAt(i));
    }

    public GameObject ObjectUnder(Vector2 screenPosition)
    {
        if (raycaster != null && raycaster.enabled && raycaster.Raycast(screenPosition, out lastRaycast))
            return lastRaycast.GameObject;
        return null;
    }

    protected void PickUnder(FingerEvent fingerEvent)
    {
        fingerEvent.Selection = ObjectUnder(fingerEvent.Position);
        fingerEvent.Raycast = lastRaycast;
    }

    protected void SendFingerEvent(FingerEvent fingerEvent)
    {
        TouchGestures.Broadcast(fingerEvent);
        if (!useSendMessage)
            return;
        if (messageTarget != null)
            messageTarget.SendMessage(fingerEvent.Name, fingerEvent, SendMessageOptions.DontRequireReceiver);
        if (sendMessageToSelection && fingerEvent.Selection != null && fingerEvent.Selection != messageTarget)
            fingerEvent.Selection.SendMessage(fingerEvent.Name, fingerEvent, SendMessageOptions.DontRequireReceiver);
    }
}
