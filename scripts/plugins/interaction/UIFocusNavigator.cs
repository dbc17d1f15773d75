// Moves the event camera's selection between UI objects with the arrow keys
// and Tab: to a named neighbour, else to the nearest navigable object within
// 45 degrees of the pressed direction.
using NorvaEngine;

public class UIFocusNavigator : MonoBehaviour
{
    public static readonly GrowList<UIFocusNavigator> list = new GrowList<UIFocusNavigator>();

    public GameObject upTarget;
    public GameObject downTarget;
    public GameObject leftTarget;
    public GameObject rightTarget;
    public GameObject clickTarget;
    public UINavigationRule directionRule = UINavigationRule.None;
    public bool selectedAtStart;

    protected virtual void OnEnable()
    {
        list.Append(this);
        GameObject selected = UICamera.GetSelection();
        if (selectedAtStart && (selected == null || !UITools.IsActiveInHierarchy(selected)))
        {
            UICamera.activeScheme = UIInputScheme.PadInput;
            UICamera.Select(gameObject);
        }
    }

    protected virtual void OnDisable() { list.RemoveValue(this); }

    static bool Usable(GameObject go) { return go != null && go.activeInHierarchy; }

    public GameObject FindLeft()
    {
        if (Usable(leftTarget))
            return leftTarget;
        if (directionRule == UINavigationRule.Vertical || directionRule == UINavigationRule.Explicit)
            return null;
        return FindNearest(Vector3.left, true);
    }

    public GameObject FindRight()
    {
        if (Usable(rightTarget))
            return rightTarget;
        if (directionRule == UINavigationRule.Vertical || directionRule == UINavigationRule.Explicit)
            return null;
        return FindNearest(Vector3.right, true);
    }

    public GameObject FindUp()
    {
        if (Usable(upTarget))
            return upTarget;
        if (directionRule == UINavigationRule.Horizontal || directionRule == UINavigationRule.Explicit)
            return null;
        return FindNearest(Vector3.up, false);
    }

    public GameObject FindDown()
    {
        if (Usable(downTarget))
            return downTarget;
        if (directionRule == UINavigationRule.Horizontal || directionRule == UINavigationRule.Explicit)
            return null;
        return FindNearest(Vector3.down, false);
    }

    // Off-axis distance counts double; a later navigator wins a tie.
    public GameObject FindNearest(Vector3 localDirection, bool horizontal)
    {
        Transform t = transform;
        Vector3 dir = t.TransformDirection(localDirection);
        Vector3 centre = CentreOf(gameObject);
        GameObject best = null;
        float bestDistance = float.MaxValue;
        for (int i = 0; i < list.count; ++i)
        {
            UIFocusNavigator n = list[i];
            if (n == null || n == this)
                continue;
            UIPushButton button = n.GetComponent<UIPushButton>();
            if (button != null && !button.GetInteractable())
                continue;
            Vector3 d = CentreOf(n.gameObject) - centre;
            if (Vector3.Dot(dir, d.normalized) < 0.707f)
                continue;
            d = t.InverseTransformDirection(d);
            if (horizontal)
                d.y *= 2f;
            else
                d.x *= 2f;
            float m = d.sqrMagnitude;
            if (m > bestDistance)
                continue;
            best = n.gameObject;
            bestDistance = m;
        }
        return best;
    }

    public static Vector3 CentreOf(GameObject go)
    {
        UIWidget w = go.GetComponent<UIWidget>();
        if (w == null)
            return go.transform.position;
        Vector3[] corners = w.GetWorldCorners();
        return Vector3.Lerp(corners[0], corners[2], 0.5f);
    }

    void UiKey(KeyCode key) { HandleKey(key); }
    void UiClick() { HandleClick(); }

    public virtual void HandleKey(KeyCode key)
    {
        if (!enabled || !gameObject.activeInHierarchy)
            return;
        GameObject next = null;
        switch ((int)key)
        {
            case 273: next = FindUp(); break;
            case 274: next = FindDown(); break;
            case 275: next = FindRight(); break;
            case 276: next = FindLeft(); break;
            case 9:
                if (UICamera.keyHeldQuery(304) || UICamera.keyHeldQuery(303))
                    next = FirstOf(FindLeft(), FindUp(), FindDown(), FindRight());
                else
                    next = FirstOf(FindRight(), FindDown(), FindUp(), FindLeft());
                break;
            default: return;
        }
        if (next != null)
            UICamera.Select(next);
    }

    static GameObject FirstOf(GameObject a, GameObject b, GameObject c, GameObject d)
    {
        return a != null ? a : (b != null ? b : (c != null ? c : d));
    }

    public virtual void HandleClick()
    {
        if (enabled && gameObject.activeInHierarchy && Usable(clickTarget))
            UICamera.Select(clickTarget);
    }
}
