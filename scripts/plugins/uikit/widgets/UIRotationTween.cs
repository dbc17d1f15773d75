// Tweens the object's local rotation through Euler angles in degrees.
using System;
using NorvaEngine;

public class UIRotationTween : UIPropertyTween
{
    [NonSerialized] Transform cachedTransform;
    public Vector3 startValue = Vector3.zero;
    public Vector3 endValue = Vector3.zero;

    Transform Target()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public Quaternion GetValue() { return Target().localRotation; }

    public void SetValue(Quaternion value) { Target().localRotation = value; }

    public override void CaptureStartValue() { startValue = GetValue().eulerAngles; }

    public override void CaptureEndValue() { endValue = GetValue().eulerAngles; }

    public void ApplyStartValue() { SetValue(Quaternion.Euler(startValue)); }

    public void ApplyEndValue() { SetValue(Quaternion.Euler(endValue)); }

    public override void ApplyFactor(float value, bool isFinished)
    {
        SetValue(Quaternion.Euler(new Vector3(Mathf.Lerp(startValue.x, endValue.x, value), Mathf.Lerp(startValue.y, endValue.y, value),
                                              Mathf.Lerp(startValue.z, endValue.z, value))));
    }

    public static UIRotationTween Launch(GameObject go, float duration, Quaternion rotation)
    {
        UIRotationTween tween = Launch<UIRotationTween>(go, duration);
        tween.startValue = tween.GetValue().eulerAngles;
        tween.endValue = rotation.eulerAngles;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
