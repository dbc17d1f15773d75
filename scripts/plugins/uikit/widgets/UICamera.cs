// The UI event camera on a camera's object. This holds its search mode and the
// class-wide registry of event cameras, highest camera depth first, that the
// kit's camera lookups by layer read; pointer and key processing build on it.
using NorvaEngine;

public class UICamera : MonoBehaviour
{
    public UICameraRayMode rayMode = UICameraRayMode.WidgetColliders;
    public int hitLayers = -1;

    [System.NonSerialized] Camera cameraRef;

    public static readonly GrowList<UICamera> eventCameras = new GrowList<UICamera>();

    public Camera GetCamera()
    {
        if (cameraRef == null)
            cameraRef = camera;
        return cameraRef;
    }

    public bool IsEventOwner() { return ReferenceEquals(GetEventOwner(), this); }

    public static UICamera GetEventOwner()
    {
        for (int i = 0; i < eventCameras.count; ++i)
        {
            UICamera c = eventCameras[i];
            if (c != null && c.enabled && UITools.IsActiveInHierarchy(c.gameObject))
                return c;
        }
        return null;
    }

    public static Camera GetEventCamera()
    {
        UICamera owner = GetEventOwner();
        return owner != null ? owner.GetCamera() : null;
    }

    public static UICamera FindEventCameraForLayer(int layer)
    {
        int mask = 1 << (layer & 31);
        for (int i = 0; i < eventCameras.count; ++i)
        {
            UICamera c = eventCameras[i];
            if (c == null)
                continue;
            Camera engineCamera = c.GetCamera();
            if (engineCamera != null && (engineCamera.cullingMask & mask) != 0)
                return c;
        }
        return null;
    }

    public static int CompareByCameraDepth(UICamera a, UICamera b)
    {
        float da = a.GetCamera().depth;
        float db = b.GetCamera().depth;
        return da < db ? 1 : (da > db ? -1 : 0);
    }

    protected virtual void OnEnable()
    {
        eventCameras.Append(this);
        eventCameras.BubbleSort(CompareByCameraDepth);
    }

    protected virtual void OnDisable() { eventCameras.RemoveValue(this); }
}
