// Marks the transform under which dragged items travel, normally a top-level
// object of the UI so that a dragged item draws above everything. The last
// one enabled is the layer in use.
using NorvaEngine;

public class UIDragLayer : MonoBehaviour
{
    public static Transform root;

    public void OnEnable() { root = transform; }

    public void OnDisable()
    {
        if (root == transform)
            root = null;
    }
}
