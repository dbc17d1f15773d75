// Sends a named script message to an object (or its whole active hierarchy)
// on one pointer event; receivers without the method are skipped.
using System;
using NorvaEngine;

public class UIMessageSender : MonoBehaviour
{
    public GameObject target;
    public string functionName;
    public UIMessageTrigger trigger = UIMessageTrigger.Click;
    public bool includeChildren;
    [NonSerialized] bool started;

    void Start() { started = true; }

    void OnEnable()
    {
        if (started)
            HandleHover(UICamera.IsHighlightedObject(gameObject));
    }

    void UiHover(bool over) { HandleHover(over); }
    void UiPress(bool pressed) { HandlePress(pressed); }
    void UiSelect(bool selected) { HandleSelect(selected); }
    void UiClick() { HandleClick(); }
    void UiDoubleClick() { HandleDoubleClick(); }

    public void HandleHover(bool over)
    {
        if (enabled && ((over && trigger == UIMessageTrigger.HoverIn) || (!over && trigger == UIMessageTrigger.HoverOut)))
            Dispatch();
    }

    public void HandlePress(bool pressed)
    {
        if (enabled && ((pressed && trigger == UIMessageTrigger.Press) || (!pressed && trigger == UIMessageTrigger.Release)))
            Dispatch();
    }

    public void HandleSelect(bool selected)
    {
        if (enabled && (!selected || UICamera.activeScheme == UIInputScheme.PadInput))
            HandleHover(selected);
    }

    public void HandleClick()
    {
        if (enabled && trigger == UIMessageTrigger.Click)
            Dispatch();
    }

    public void HandleDoubleClick()
    {
        if (enabled && trigger == UIMessageTrigger.DoubleClick)
            Dispatch();
    }

    public void Dispatch()
    {
        if (string.IsNullOrEmpty(functionName))
            return;
        GameObject to = target != null ? target : gameObject;
        if (!includeChildren)
        {
            to.SendMessage(functionName, gameObject, SendMessageOptions.DontRequireReceiver);
            return;
        }
        Transform[] all = to.GetComponentsInChildren<Transform>();
        for (int i = 0; i < all.Length; ++i)
            all[i].gameObject.SendMessage(functionName, gameObject, SendMessageOptions.DontRequireReceiver);
    }
}
