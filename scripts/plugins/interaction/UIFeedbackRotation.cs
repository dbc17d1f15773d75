// Turns a control by Euler angles after its rest rotation while hovered or pressed.
using System;
using NorvaEngine;

public class UIFeedbackRotation : UIFeedbackTween
{
    public Vector3 hoverAngles = Vector3.zero;
    public Vector3 pressedAngles = Vector3.zero;
    [NonSerialized] Quaternion rest;

    protected override void CaptureRest() { rest = tweenTarget.localRotation; }

    protected override UIPropertyTween LaunchTo(bool over, bool pressed)
    {
        Quaternion goal = pressed ? rest * Quaternion.Euler(pressedAngles) : (over ? rest * Quaternion.Euler(hoverAngles) : rest);
        return UIRotationTween.Launch(tweenTarget.gameObject, duration, goal);
    }

    protected override void SnapToRest()
    {
        UIRotationTween tween = tweenTarget.GetComponent<UIRotationTween>();
        if (tween == null)
            return;
        tween.SetValue(rest);
        tween.enabled = false;
    }
}
