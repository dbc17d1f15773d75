// Lets the user drag a UI object out of its container and drop it onto
// another: while dragged it travels under the drag layer, follows the touch
// and stops intercepting pointer events; on release it goes to the drop
// container under the pointer, or back to its old parent, and the grids and
// tables involved lay themselves out again. It may drag a copy instead.
using System.Collections;
using NorvaEngine;

public class UIDraggableItem : MonoBehaviour
{
    public enum DragRule
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        HoldFirst = 3,
    }

    public const int NoTouch = int.MinValue;

    [System.NonSerialized] protected Transform cachedTransform;
    [System.NonSerialized] protected Transform originalParent;
    [System.NonSerialized] protected Collider ownCollider;
    [System.NonSerialized] protected Collider2D ownCollider2D;
    [System.NonSerialized] protected UIPushButton button;
    [System.NonSerialized] protected UIScreenRoot root;
    [System.NonSerialized] protected UICellGrid grid;
    [System.NonSerialized] protected UITableLayout table;
    [System.NonSerialized] protected UIDragToScroll scrollForwarder;
    public DragRule dragRule = DragRule.None;
    public bool dragsCopy;
    public float holdDelay = 1f;
    [System.NonSerialized] public int touchId = NoTouch;
    [System.NonSerialized] protected float pressTime;

    public virtual void Start()
    {
        cachedTransform = transform;
        ownCollider = GetComponent<Collider>();
        ownCollider2D = GetComponent<Collider2D>();
        scrollForwarder = GetComponent<UIDragToScroll>();
        button = GetComponent<UIPushButton>();
    }

    void UiPress(bool pressed) { HandlePress(pressed); }

    void UiDragStart() { HandleDragStart(); }

    void UiDrag(Vector2 delta) { HandleDrag(delta); }

    void UiDragEnd() { HandleDragEnd(); }

    public void HandlePress(bool pressed)
    {
        if (pressed)
            pressTime = UIClock.Time();
    }

    public void HandleDragStart()
    {
        if (!enabled || touchId != NoTouch)
            return;
        UICamera.MouseOrTouch touch = UICamera.activePointer;
        if (touch != null)
        {
            Vector2 d = touch.totalMove;
            if (dragRule == DragRule.Horizontal && Mathf.Abs(d.x) < Mathf.Abs(d.y))
                return;
            if (dragRule == DragRule.Vertical && Mathf.Abs(d.x) > Mathf.Abs(d.y))
                return;
        }
        if (dragRule == DragRule.HoldFirst && pressTime + holdDelay > UIClock.Time())
            return;
        if (!dragsCopy)
        {
            BeginCarry();
            return;
        }
        Transform t = cachedTransform != null ? cachedTransform : transform;
        GameObject copy = UITools.CreateChildFromPrefab(t.parent != null ? t.parent.gameObject : null, gameObject);
        copy.transform.localPosition = t.localPosition;
        copy.transform.localRotation = t.localRotation;
        copy.transform.localScale = t.localScale;
        UIStateTint tint = copy.GetComponent<UIStateTint>();
        UIStateTint own = GetComponent<UIStateTint>();
        if (tint != null && own != null)
            tint.SetNormalColor(own.GetNormalColor());
        if (touch != null)
            touch.dragTarget = copy;
        UIDraggableItem item = copy.GetComponent<UIDraggableItem>();
        item.Start();
        item.BeginCarry();
    }

    public void HandleDrag(Vector2 delta)
    {
        if (enabled && touchId == UICamera.activePointerId)
            MoveCarry((Vector3)delta * (root != null ? root.GetPixelSizeAdjustment() : 1f));
    }

    public void HandleDragEnd()
    {
        if (enabled && touchId == UICamera.activePointerId)
            EndCarry(UICamera.hoverObject);
    }

    protected virtual void MoveCarry(Vector3 delta) { cachedTransform.localPosition += delta; }

    protected virtual void BeginCarry()
    {
        if (scrollForwarder != null)
            scrollForwarder.enabled = false;
        SetIntercepting(false);
        touchId = UICamera.activePointerId;
        originalParent = cachedTransform.parent;
        root = UITools.FindInParents<UIScreenRoot>(originalParent);
        FindLayouts();
        if (UIDragLayer.root != null)
            cachedTransform.parent = UIDragLayer.root;
        Vector3 p = cachedTransform.localPosition;
        p.z = 0f;
        cachedTransform.localPosition = p;
        UIPositionTween tween = GetComponent<UIPositionTween>();
        if (tween != null)
            tween.enabled = false;
        UISpringMover mover = GetComponent<UISpringMover>();
        if (mover != null)
            mover.enabled = false;
        Relayout();
    }

    protected virtual void EndCarry(GameObject surface)
    {
        if (dragsCopy)
        {
            UITools.DestroyObject(gameObject);
            return;
        }
        touchId = NoTouch;
        SetIntercepting(true);
        UIDropContainer container = surface != null ? UITools.FindInParents<UIDropContainer>(surface) : null;
        if (container != null)
        {
            cachedTransform.parent = container.reparentTarget != null ? container.reparentTarget : container.transform;
            Vector3 p = cachedTransform.localPosition;
            p.z = 0f;
            cachedTransform.localPosition = p;
        }
        else
            cachedTransform.parent = originalParent;
        originalParent = cachedTransform.parent;
        FindLayouts();
        if (scrollForwarder != null)
            StartCoroutine(EnableForwarderAtFrameEnd());
        Relayout();
    }

    // Enabled again only once the frame is over, so that the release does not
    // start a scroll.
    IEnumerator EnableForwarderAtFrameEnd()
    {
        yield return new WaitForEndOfFrame();
        if (scrollForwarder != null)
            scrollForwarder.enabled = true;
    }

    void SetIntercepting(bool on)
    {
        if (button != null)
            button.SetInteractable(on);
        else if (ownCollider != null)
            ownCollider.enabled = on;
        else if (ownCollider2D != null)
            ownCollider2D.enabled = on;
    }

    void FindLayouts()
    {
        grid = UITools.FindInParents<UICellGrid>(originalParent);
        table = UITools.FindInParents<UITableLayout>(originalParent);
    }

    void Relayout()
    {
        UITools.NotifyParentChanged(gameObject);
        if (table != null)
            table.RequestReposition(true);
        if (grid != null)
            grid.RequestReposition(true);
    }
}
