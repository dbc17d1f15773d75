// Forwards chosen pointer messages, with their argument, to another object.
using NorvaEngine;

public class UIEventRelay : MonoBehaviour
{
    public GameObject target;
    public bool forwardHover;
    public bool forwardPress;
    public bool forwardClick;
    public bool forwardDoubleClick;
    public bool forwardSelect;
    public bool forwardDrag;
    public bool forwardDrop;
    public bool forwardSubmit;
    public bool forwardScroll;

    void Forward(bool wanted, string message, object argument)
    {
        if (wanted && target != null)
            target.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
    }

    void UiHover(bool over) { Forward(forwardHover, UIKitTexts.HoverMessage, over); }
    void UiPress(bool pressed) { Forward(forwardPress, UIKitTexts.PressMessage, pressed); }
    void UiClick() { Forward(forwardClick, UIKitTexts.ClickMessage, null); }
    void UiDoubleClick() { Forward(forwardDoubleClick, UIKitTexts.DoubleClickMessage, null); }
    void UiSelect(bool selected) { Forward(forwardSelect, UIKitTexts.SelectMessage, selected); }
    void UiDrag(Vector2 delta) { Forward(forwardDrag, UIKitTexts.DragMessage, delta); }
    void UiDrop(GameObject dropped) { Forward(forwardDrop, UIKitTexts.DropMessage, dropped); }
    void UiSubmit() { Forward(forwardSubmit, UIInteractionTexts.SubmitMessage, null); }
    void UiScroll(float delta) { Forward(forwardScroll, UIKitTexts.ScrollMessage, delta); }
}
