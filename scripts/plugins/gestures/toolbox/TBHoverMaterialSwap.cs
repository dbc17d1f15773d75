// Shows another material while a finger hovers the object.
using NorvaEngine;

public class TBHoverMaterialSwap : MonoBehaviour
{
    public Material hoverMaterial;
    Material normalMaterial;

    void Start() { normalMaterial = GetComponent<Renderer>().sharedMaterial; }

    void OnFingerHover(FingerHoverEvent e)
    {
        GetComponent<Renderer>().sharedMaterial = e.Phase == HoverPhase.Enter ? hoverMaterial : normalMaterial;
    }
}
