// Camera parameters held for the kit's tools; at start it only fixes its
// object's tag.
using NorvaEngine;

public class UICameraPreset : MonoBehaviour
{
    public bool orthographic = true;
    public float nearClip = -100f;
    public float farClip = 100f;
    public int fieldOfView = 35;
    public float orthographicSize = 30f;

    protected virtual void Start()
    {
        if (tag != UIKitTexts.CameraPresetTag)
            tag = UIKitTexts.CameraPresetTag;
    }
}
