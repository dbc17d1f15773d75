// Tweens the orthographic size of the object's camera, overshooting with its curve.
using System;
using NorvaEngine;

public class UIOrthoSizeTween : UIPropertyTween
{
    [NonSerialized] Camera cachedCamera;
    public float startValue = 1f;
    public float endValue = 1f;

    Camera Target()
    {
        if (cachedCamera == null)
            cachedCamera = camera;
        return cachedCamera;
    }

    public float GetValue()
    {
        Camera target = Target();
        return target != null ? target.orthographicSize : 0f;
    }

    public void SetValue(float value)
    {
        Camera target = Target();
        if (target != null)
            target.orthographicSize = value;
    }

    public override void CaptureStartValue() { startValue = GetValue(); }

    public override void CaptureEndValue() { endValue = GetValue(); }

    public void ApplyStartValue() { SetValue(startValue); }

    public void ApplyEndValue() { SetValue(endValue); }

    public override void ApplyFactor(float value, bool isFinished) { SetValue(UIMath.LerpUnclamped(startValue, endValue, value)); }

    public static UIOrthoSizeTween Launch(GameObject go, float duration, float size)
    {
        UIOrthoSizeTween tween = Launch<UIOrthoSizeTween>(go, duration);
        tween.startValue = tween.GetValue();
        tween.endValue = size;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
