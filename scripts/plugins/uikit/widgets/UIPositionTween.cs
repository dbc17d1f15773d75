// Tweens the object's position, local or world; an anchored rectangle moves
// with its anchors in local space.
using System;
using NorvaEngine;

public class UIPositionTween : UIPropertyTween
{
    [NonSerialized] Transform cachedTransform;
    [NonSerialized] UIRectBase cachedRect;
    public Vector3 startValue = Vector3.zero;
    public Vector3 endValue = Vector3.zero;
    public bool worldSpace;

    Transform Target()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    void Awake() { cachedRect = GetComponent<UIRectBase>(); }

    public Vector3 GetValue() { return worldSpace ? Target().position : Target().localPosition; }

    public void SetValue(Vector3 value)
    {
        Transform t = Target();
        if (cachedRect != null && cachedRect.IsAnchored() && !worldSpace)
        {
            Vector3 d = value - t.localPosition;
            UIMath.ShiftRect(cachedRect, d.x, d.y);
        }
        else if (worldSpace)
            t.position = value;
        else
            t.localPosition = value;
    }

    public override void CaptureStartValue() { startValue = GetValue(); }

    public override void CaptureEndValue() { endValue = GetValue(); }

    public void ApplyStartValue() { SetValue(startValue); }

    public void ApplyEndValue() { SetValue(endValue); }

    public override void ApplyFactor(float value, bool isFinished) { SetValue(startValue * (1f - value) + endValue * value); }

    public static UIPositionTween Launch(GameObject go, float duration, Vector3 position)
    {
        UIPositionTween tween = Launch<UIPositionTween>(go, duration);
        tween.startValue = tween.GetValue();
        tween.endValue = position;
        tween.FinishIfInstant(duration);
        return tween;
    }

    public static UIPositionTween Launch(GameObject go, float duration, Vector3 position, bool worldSpace)
    {
        UIPositionTween tween = Launch<UIPositionTween>(go, duration);
        tween.worldSpace = worldSpace;
        tween.startValue = tween.GetValue();
        tween.endValue = position;
        tween.FinishIfInstant(duration);
        return tween;
    }
}
