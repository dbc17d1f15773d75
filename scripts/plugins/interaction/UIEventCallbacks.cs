// Ten callback lists, one per pointer message and state; no list starts while
// another component of this kind runs one.
using System.Collections.Generic;
using NorvaEngine;

public class UIEventCallbacks : MonoBehaviour
{
    public static UIEventCallbacks current;

    public List<UIEventHook> onHoverOver = new List<UIEventHook>();
    public List<UIEventHook> onHoverOut = new List<UIEventHook>();
    public List<UIEventHook> onPress = new List<UIEventHook>();
    public List<UIEventHook> onRelease = new List<UIEventHook>();
    public List<UIEventHook> onSelect = new List<UIEventHook>();
    public List<UIEventHook> onDeselect = new List<UIEventHook>();
    public List<UIEventHook> onClick = new List<UIEventHook>();
    public List<UIEventHook> onDoubleClick = new List<UIEventHook>();
    public List<UIEventHook> onDragOver = new List<UIEventHook>();
    public List<UIEventHook> onDragOut = new List<UIEventHook>();

    void Run(List<UIEventHook> list)
    {
        if (current == null)
            UIAnnouncement.Run(ref current, this, list);
    }

    void UiHover(bool over) { Run(over ? onHoverOver : onHoverOut); }
    void UiPress(bool pressed) { Run(pressed ? onPress : onRelease); }
    void UiSelect(bool selected) { Run(selected ? onSelect : onDeselect); }
    void UiClick() { Run(onClick); }
    void UiDoubleClick() { Run(onDoubleClick); }
    void UiDragOver(GameObject dragged) { Run(onDragOver); }
    void UiDragOut(GameObject dragged) { Run(onDragOut); }
}
