// Enlarges the object while a finger hovers it, always from the scale it had at start.
using NorvaEngine;

public class TBHoverScaleUp : MonoBehaviour
{
    public float hoverScaleFactor = 1.5f;
    Vector3 normalScale = Vector3.one;

    void Start() { normalScale = transform.localScale; }

    void OnFingerHover(FingerHoverEvent e)
    {
        transform.localScale = e.Phase == HoverPhase.Enter ? hoverScaleFactor * normalScale : normalScale;
    }
}
