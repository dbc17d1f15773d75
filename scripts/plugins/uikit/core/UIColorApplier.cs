// Pushes one animatable colour into the widget on its object every frame.
using NorvaEngine;

public class UIColorApplier : MonoBehaviour
{
    public Color color = Color.white;
    [System.NonSerialized] public UIWidget widgetRef;

    protected virtual void Start()
    {
        widgetRef = GetComponent<UIWidget>();
        Apply();
    }

    protected virtual void Update() { Apply(); }

    void Apply()
    {
        if (widgetRef != null)
            widgetRef.SetColor(color);
    }
}
