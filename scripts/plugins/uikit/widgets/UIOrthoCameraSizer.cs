// Keeps its camera orthographic with one world unit per viewport pixel
// under the object's scale.
using NorvaEngine;

public class UIOrthoCameraSizer : MonoBehaviour
{
    [System.NonSerialized] public Camera cachedCamera;
    [System.NonSerialized] public Transform cachedTransform;

    protected virtual void Awake()
    {
        cachedCamera = camera;
        cachedTransform = transform;
        cachedCamera.orthographic = true;
    }

    protected virtual void Update()
    {
        Rect r = cachedCamera.rect;
        float h = Screen.height;
        float bottom = r.yMin * h;
        float top = (r.yMin + r.height) * h;
        float size = (top - bottom) * 0.5f * cachedTransform.lossyScale.y;
        if (!Mathf.Approximately(cachedCamera.orthographicSize, size))
            cachedCamera.orthographicSize = size;
    }
}
