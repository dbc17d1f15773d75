// The hit of a screen pick: a 3D or a 2D physics hit, whichever is valid.
using NorvaEngine;

public struct ScreenRaycastData
{
    public bool is2D;
    public RaycastHit hit3D;
    public RaycastHit2D hit2D;

    public GameObject GameObject
    {
        get
        {
            if (is2D)
                return hit2D.collider != null ? hit2D.collider.gameObject : null;
            return hit3D.collider != null ? hit3D.collider.gameObject : null;
        }
    }
}
