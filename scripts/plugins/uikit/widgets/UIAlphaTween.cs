// Tweens the alpha of the object's rectangle (or the first one below it).
using System;
using NorvaEngine;

public class UIAlphaTween : UIPropertyTween
{
    [NonSerialized] UIRectBase cachedRect;
    public float startValue = 1f;
    public float endValue = 1f;

    UIRectBase Target()
    {
        if (cachedRect == null)
        {
            cachedRect = GetComponent<UIRectBase>();
            if (cachedRect == null)
                cachedRect = GetComponentInChildren<UIRectBase>();
        }
        return cachedRect;
    }

    public float GetValue()
    {
        UIRectBase r = Target();
        return r != null ? r.GetAlpha() : 0f;
    }

    public void SetValue(float value)
    {
        UIRectBase r = Target();
        if (r != null)
            r.SetAlpha(value);
    }

    public override void CaptureStartValue() { startValue = GetValue(); }

    public override void CaptureEndValue() { endValue = GetValue(); }

    public void ApplyStartValue() { SetValue(startValue); }

    public void ApplyEndValue() { SetValue(endValue); }

    public override void ApplyFactor(float value, bool isFinished) { SetValue(Mathf.Lerp(startValue, endValue, value)); }

    public static UIAlphaTween Launch(GameObject go, float duration, float alpha)
    {
        UIAlphaTween tween = Launch<UIAlphaTween>(go, duration);
        tween.startValue = tween.GetValue();
        tween.endValue = alpha;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
