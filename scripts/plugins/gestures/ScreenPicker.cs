// Finds the scene object under a screen position: a ray from each camera in
// turn, 2D physics first for orthographic cameras, 3D otherwise.
using NorvaEngine;

public class ScreenPicker : MonoBehaviour
{
    public Camera[] cameras;
    public int ignoreLayerMask;
    public float rayThickness;
    public bool use2DPhysics = true;
    public bool keepSecondSetting = true;

    void Start()
    {
        if (cameras == null || cameras.Length == 0)
            cameras = new Camera[] { Camera.main };
    }

    public bool Raycast(Vector2 screenPosition, out ScreenRaycastData hit)
    {
        if (cameras != null)
            foreach (Camera camera in cameras)
            {
                if (camera == null || !camera.enabled || !camera.gameObject.activeInHierarchy)
                    continue;
                if (Raycast(camera, screenPosition, out hit))
                    return true;
            }
        hit = new ScreenRaycastData();
        return false;
    }

    public bool Raycast(Camera camera, Vector2 screenPosition, out ScreenRaycastData hit)
    {
        Ray ray = camera.ScreenPointToRay(new Vector3(screenPosition.x, screenPosition.y, 0f));
        hit = new ScreenRaycastData();
        int mask = ~ignoreLayerMask;
        if (use2DPhysics && camera.orthographic)
        {
            hit.hit2D = Physics2D.Raycast(new Vector2(ray.origin.x, ray.origin.y), Vector2.zero, Mathf.Infinity, mask);
            if (hit.hit2D.collider != null)
            {
                hit.is2D = true;
                return true;
            }
        }
        hit.is2D = false;
        if (rayThickness <= 0f)
            return Physics.Raycast(ray, out hit.hit3D, Mathf.Infinity, mask);
        return Physics.SphereCast(ray, 0.5f * rayThickness, out hit.hit3D, Mathf.Infinity, mask);
    }
}
