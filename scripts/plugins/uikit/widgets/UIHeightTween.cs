// Tweens the height of the object's widget, in whole pixels, overshooting with its curve.
using System;
using NorvaEngine;

public class UIHeightTween : UIPropertyTween
{
    [NonSerialized] UIWidget cachedWidget;
    public int startValue = 100;
    public int endValue = 100;

    UIWidget Target()
    {
        if (cachedWidget == null)
            cachedWidget = GetComponent<UIWidget>();
        return cachedWidget;
    }

    public int GetValue()
    {
        UIWidget w = Target();
        return w != null ? w.height : 0;
    }

    public void SetValue(int value)
    {
        UIWidget w = Target();
        if (w != null)
            w.SetHeight(value);
    }

    public override void CaptureStartValue() { startValue = GetValue(); }

    public override void CaptureEndValue() { endValue = GetValue(); }

    public void ApplyStartValue() { SetValue(startValue); }

    public void ApplyEndValue() { SetValue(endValue); }

    public override void ApplyFactor(float value, bool isFinished) { SetValue(Mathf.RoundToInt(startValue * (1f - value) + endValue * value)); }

    public static UIHeightTween Launch(UIWidget widget, float duration, int height)
    {
        UIHeightTween tween = Launch<UIHeightTween>(widget.gameObject, duration);
        tween.startValue = widget.height;
        tween.endValue = height;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
