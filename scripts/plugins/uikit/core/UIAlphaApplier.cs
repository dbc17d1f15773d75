// Pushes one animatable alpha into the widget and the panel on its object
// every frame, so an animation can fade UI through one float.
using NorvaEngine;

public class UIAlphaApplier : MonoBehaviour
{
    public float alpha = 1f;
    [System.NonSerialized] public UIWidget widgetRef;
    [System.NonSerialized] public UIPanel panelRef;

    protected virtual void Start()
    {
        widgetRef = GetComponent<UIWidget>();
        panelRef = GetComponent<UIPanel>();
        Apply();
    }

    protected virtual void Update() { Apply(); }

    void Apply()
    {
        if (widgetRef != null)
            widgetRef.SetAlpha(alpha);
        if (panelRef != null)
            panelRef.SetAlpha(alpha);
    }
}
