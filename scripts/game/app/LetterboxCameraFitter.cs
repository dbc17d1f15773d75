// Fits cameras to a screen narrower than 4:3: the picture keeps its width and is
// centred vertically between equal bands.
using NorvaEngine;

public class LetterboxCameraFitter : MonoBehaviour
{
    public const string FittedMessage = "OnLetterboxFitted";

    public Camera mainCamera;
    public Camera[] cameras = new Camera[0];

    void Start() { Apply(); }

    public void Apply() { Apply(ScreenUtil.UpdateUiScale()); }

    public void Apply(bool narrower)
    {
        if (!narrower)
            return;
        float s = ScreenUtil.uiScale;
        if (mainCamera != null)
            Fit(mainCamera, s);
        foreach (Camera fitted in cameras)
            if (fitted != null)
                Fit(fitted, s);
        BroadcastMessage(FittedMessage, s, SendMessageOptions.DontRequireReceiver);
    }

    static void Fit(Camera fitted, float s)
    {
        Rect viewport = fitted.rect;
        fitted.rect = new Rect(viewport.x, (1f - s) / 2f, viewport.width, s);
    }
}
