// The values a tween falls back on when its argument table leaves them out.
using NorvaEngine;

public static class TweenDefaults
{
    public static float duration;
    public static float delay;
    public static int colorSlot;
    public static int loopMode;
    public static int easing;
    public static bool useLocal;
    public static int space;
    public static Color color;
    public static float updateTimeFraction;
    public static float updateTime;
    public static int fadeOverlayDepth;
    public static float routeLookAhead;
    public static bool unscaledTime;
    public static Vector3 upVector;

    static TweenDefaults()
    {
        duration = 1.0f;
        delay = 0.0f;
        colorSlot = 0;
        loopMode = (int)Tween.LoopMode.None;
        easing = (int)Tween.Easing.ExpoOut;
        useLocal = false;
        space = (int)Space.Self;
        color = Color.white;
        updateTimeFraction = 0.05f;
        updateTime = 1.0f * updateTimeFraction;
        fadeOverlayDepth = 999999;
        routeLookAhead = 0.05f;
        unscaledTime = false;
        upVector = new Vector3(0f, 1f, 0f);
    }
}
