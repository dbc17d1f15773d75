// Scales a control, axis by axis, from its rest scale while hovered or pressed.
using System;
using NorvaEngine;

public class UIFeedbackScale : UIFeedbackTween
{
    public Vector3 hoverScale = new Vector3(1.1f, 1.1f, 1.1f);
    public Vector3 pressedScale = new Vector3(1.05f, 1.05f, 1.05f);
    [NonSerialized] Vector3 rest;

    protected override void CaptureRest() { rest = tweenTarget.localScale; }

    protected override UIPropertyTween LaunchTo(bool over, bool pressed)
    {
        Vector3 goal = pressed ? Vector3.Scale(rest, pressedScale) : (over ? Vector3.Scale(rest, hoverScale) : rest);
        return UIScaleTween.Launch(tweenTarget.gameObject, duration, goal);
    }

    protected override void SnapToRest()
    {
        UIScaleTween tween = tweenTarget.GetComponent<UIScaleTween>();
        if (tween == null)
            return;
        tween.SetValue(rest);
        tween.enabled = false;
    }
}
