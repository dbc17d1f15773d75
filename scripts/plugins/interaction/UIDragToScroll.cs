// Sits on the widgets inside a scroll view and passes the press, drag and
// wheel notifications they receive on to the view, so the content scrolls
// whichever child is touched. An item dropped into another list follows its
// new view from the next release on.
using NorvaEngine;

public class UIDragToScroll : MonoBehaviour
{
    public UIScrollArea scrollArea;
    public UIScrollArea legacyScrollArea;
    [System.NonSerialized] protected Transform cachedTransform;
    [System.NonSerialized] protected UIScrollArea lastScrollArea;
    [System.NonSerialized] protected bool autoFind;
    [System.NonSerialized] protected bool started;

    public void OnEnable()
    {
        cachedTransform = transform;
        if (scrollArea == null && legacyScrollArea != null)
        {
            scrollArea = legacyScrollArea;
            legacyScrollArea = null;
        }
        if (started && (autoFind || lastScrollArea == null))
            FindScrollArea();
    }

    public void Start()
    {
        started = true;
        FindScrollArea();
    }

    void FindScrollArea()
    {
        UIScrollArea sv = UITools.FindInParents<UIScrollArea>(gameObject);
        if (scrollArea == null)
        {
            scrollArea = sv;
            autoFind = true;
        }
        else if (scrollArea == sv)
            autoFind = true;
        lastScrollArea = scrollArea;
    }

    void UiPress(bool pressed) { HandlePress(pressed); }

    void UiDrag(Vector2 delta) { HandleDrag(delta); }

    void UiScroll(float delta) { HandleScroll(delta); }

    public void HandlePress(bool pressed)
    {
        if (autoFind && lastScrollArea != scrollArea)
        {
            lastScrollArea = scrollArea;
            autoFind = false;
        }
        if (scrollArea == null || !UITools.IsActiveAndEnabled(this))
            return;
        scrollArea.HandlePress(pressed);
        if (!pressed && autoFind)
        {
            scrollArea = UITools.FindInParents<UIScrollArea>(gameObject);
            lastScrollArea = scrollArea;
        }
    }

    public void HandleDrag(Vector2 delta)
    {
        if (scrollArea != null && UITools.IsActiveAndEnabled(this))
            scrollArea.HandleDrag();
    }

    public void HandleScroll(float delta)
    {
        if (scrollArea != null && UITools.IsActiveAndEnabled(this))
            scrollArea.HandleWheel(delta);
    }
}
