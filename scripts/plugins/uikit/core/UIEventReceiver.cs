// Callbacks for the event camera's messages on an object its caller does not
// own: the caller gets or adds the receiver and adds its callbacks, which run
// in the order added with the receiver's object and the message's argument.
using NorvaEngine;

public class UIEventReceiver : MonoBehaviour
{
    public object userData;
    public UIObjectCallback signalCallback;
    public UIObjectCallback clickCallback;
    public UIObjectCallback doubleClickCallback;
    public UIFlagCallback hoverCallback;
    public UIFlagCallback pressCallback;
    public UIFlagCallback selectCallback;
    public UIAmountCallback scrollCallback;
    public UIDeltaCallback dragCallback;
    public UIObjectCallback dragStartCallback;
    public UIObjectCallback dragEndCallback;
    public UIObjectPairCallback dropCallback;
    public UIKeyCallback keyCallback;

    public static UIEventReceiver GetOrAdd(GameObject go)
    {
        UIEventReceiver found = go.GetComponent<UIEventReceiver>();
        if (found == null)
            found = go.AddComponent<UIEventReceiver>();
        return found;
    }

    // The handlers bear the messages' names.

    void UiSignal()
    {
        if (signalCallback != null)
            signalCallback(gameObject);
    }

    void UiClick()
    {
        if (clickCallback != null)
            clickCallback(gameObject);
    }

    void UiDoubleClick()
    {
        if (doubleClickCallback != null)
            doubleClickCallback(gameObject);
    }

    void UiHover(bool state)
    {
        if (hoverCallback != null)
            hoverCallback(gameObject, state);
    }

    void UiPress(bool state)
    {
        if (pressCallback != null)
            pressCallback(gameObject, state);
    }

    void UiSelect(bool state)
    {
        if (selectCallback != null)
            selectCallback(gameObject, state);
    }

    void UiScroll(float amount)
    {
        if (scrollCallback != null)
            scrollCallback(gameObject, amount);
    }

    void UiDrag(Vector2 delta)
    {
        if (dragCallback != null)
            dragCallback(gameObject, delta);
    }

    void UiDragStart()
    {
        if (dragStartCallback != null)
            dragStartCallback(gameObject);
    }

    void UiDragEnd()
    {
        if (dragEndCallback != null)
            dragEndCallback(gameObject);
    }

    void UiDrop(GameObject dragged)
    {
        if (dropCallback != null)
            dropCallback(gameObject, dragged);
    }

    void UiKey(KeyCode key)
    {
        if (keyCallback != null)
            keyCallback(gameObject, key);
    }
}
