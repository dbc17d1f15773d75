// Passes the press, drag and scroll messages its object receives on to a
// drag-pan camera.
using NorvaEngine;

public class UIDragPanForwarder : MonoBehaviour
{
    public UIDragPanCamera target;

    public void Start()
    {
        if (target == null)
            target = UITools.FindInParents<UIDragPanCamera>(gameObject);
    }

    void UiPress(bool pressed) { HandlePress(pressed); }

    void UiDrag(Vector2 delta) { HandleDrag(delta); }

    void UiScroll(float delta) { HandleScroll(delta); }

    bool Forwards() { return enabled && UITools.IsActiveInHierarchy(gameObject) && target != null; }

    public void HandlePress(bool pressed)
    {
        if (Forwards())
            target.Press(pressed);
    }

    public void HandleDrag(Vector2 delta)
    {
        if (Forwards())
            target.Drag(delta);
    }

    public void HandleScroll(float delta)
    {
        if (Forwards())
            target.Scroll(delta);
    }
}
