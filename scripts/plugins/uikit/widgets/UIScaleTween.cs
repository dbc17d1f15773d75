// Tweens the object's local scale, overshooting with its curve.
using System;
using NorvaEngine;

public class UIScaleTween : UIPropertyTween
{
    [NonSerialized] Transform cachedTransform;
    public Vector3 startValue = Vector3.one;
    public Vector3 endValue = Vector3.one;

    Transform Target()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public Vector3 GetValue() { return Target().localScale; }

    public void SetValue(Vector3 value) { Target().localScale = value; }

    public override void CaptureStartValue() { startValue = GetValue(); }

    public override void CaptureEndValue() { endValue = GetValue(); }

    public void ApplyStartValue() { SetValue(startValue); }

    public void ApplyEndValue() { SetValue(endValue); }

    public override void ApplyFactor(float value, bool isFinished) { SetValue(startValue * (1f - value) + endValue * value); }

    public static UIScaleTween Launch(GameObject go, float duration, Vector3 scale)
    {
        UIScaleTween tween = Launch<UIScaleTween>(go, duration);
        tween.startValue = tween.GetValue();
        tween.endValue = scale;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
