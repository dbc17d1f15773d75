// Tweens the field of view of the object's camera, overshooting with its curve.
using System;
using NorvaEngine;

public class UIFieldOfViewTween : UIPropertyTween
{
    [NonSerialized] Camera cachedCamera;
    public float startValue = 45f;
    public float endValue = 45f;

    Camera Target()
    {
        if (cachedCamera == null)
            cachedCamera = camera;
        return cachedCamera;
    }

    public float GetValue()
    {
        Camera target = Target();
        return target != null ? target.fieldOfView : 0f;
    }

    public void SetValue(float value)
    {
        Camera target = Target();
        if (target != null)
            target.fieldOfView = value;
    }

    public override void CaptureStartValue() { startValue = GetValue(); }

    public override void CaptureEndValue() { endValue = GetValue(); }

    public void ApplyStartValue() { SetValue(startValue); }

    public void ApplyEndValue() { SetValue(endValue); }

    public override void ApplyFactor(float value, bool isFinished) { SetValue(UIMath.LerpUnclamped(startValue, endValue, value)); }

    public static UIFieldOfViewTween Launch(GameObject go, float duration, float fieldOfView)
    {
        UIFieldOfViewTween tween = Launch<UIFieldOfViewTween>(go, duration);
        tween.startValue = tween.GetValue();
        tween.endValue = fieldOfView;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
