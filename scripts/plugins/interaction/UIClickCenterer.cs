// Sits on an item of a scroll view and centres it when it is clicked: through
// the child centerer above it when there is one, else by springing the
// clipping panel above it there.
using NorvaEngine;

public class UIClickCenterer : MonoBehaviour
{
    void UiClick() { HandleClick(); }

    public void HandleClick()
    {
        UIChildCenterer centerer = UITools.FindInParents<UIChildCenterer>(gameObject);
        UIPanel panel = UITools.FindInParents<UIPanel>(gameObject);
        if (centerer != null)
        {
            if (centerer.enabled)
                centerer.SnapTo(transform);
            return;
        }
        if (panel == null || panel.clipping == UIClipping.None)
            return;
        UIScrollArea view = panel.GetComponent<UIScrollArea>();
        Transform pt = panel.transform;
        Vector3 offset = -pt.InverseTransformPoint(transform.position);
        if (view == null || !view.AllowsHorizontal())
            offset.x = pt.localPosition.x;
        if (view == null || !view.AllowsVertical())
            offset.y = pt.localPosition.y;
        UIPanelGlide.Begin(panel.gameObject, offset, 6f);
    }
}
