// The UI scale against the 4:3 design screen: 1 on a screen at least as wide as
// 4:3, smaller on a narrower one so that the picture fits its width.
using NorvaEngine;

public static class ScreenUtil
{
    const string ScaledCaption = "scaled screen: ";
    const string FittedCaption = "fitted screen: ";
    const string ScaleCaption = "ui scale: ";

    public static float uiScale = 0.8f;

    public static bool UpdateUiScale() { return UpdateUiScale(Screen.width, Screen.height); }

    public static bool UpdateUiScale(float width, float height)
    {
        float aspect = width / height;
        if (aspect - 4f / 3f >= -0.001f)
        {
            uiScale = 1f;
            return false;
        }
        float k = 1024f / width;
        Debug.Log(ScaledCaption + width * k + " x " + height * k);
        float j = 768f / height;
        Debug.Log(FittedCaption + width * k + " x " + height * j);
        uiScale = Mathf.Min(height * k / 768f, width * j / 1024f);
        Debug.Log(ScaleCaption + uiScale);
        return true;
    }
}
