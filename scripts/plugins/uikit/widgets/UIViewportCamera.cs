// A second camera drawing into the window of the screen between two anchor
// objects, seen through a reference camera; its orthographic size follows the
// window's height.
using NorvaEngine;

public class UIViewportCamera : MonoBehaviour
{
    public Camera referenceCamera;
    public Transform topLeftAnchor;
    public Transform bottomRightAnchor;
    public Camera ownCamera;
    public float orthoScale = 1f;

    public void Start()
    {
        ownCamera = GetComponent<Camera>();
        if (referenceCamera == null)
            referenceCamera = Camera.main;
    }

    public void Update()
    {
        if (topLeftAnchor == null || bottomRightAnchor == null || referenceCamera == null || ownCamera == null)
            return;
        Vector3 a = referenceCamera.WorldToScreenPoint(topLeftAnchor.position);
        Vector3 b = referenceCamera.WorldToScreenPoint(bottomRightAnchor.position);
        float w = Screen.width, h = Screen.height;
        Rect r = new Rect(a.x / w, b.y / h, (b.x - a.x) / w, (a.y - b.y) / h);
        float size = orthoScale * r.height;
        if (ownCamera.rect != r)
            ownCamera.rect = r;
        if (ownCamera.orthographicSize != size)
            ownCamera.orthographicSize = size;
    }
}
