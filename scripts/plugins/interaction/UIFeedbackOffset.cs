// Moves a control by an offset from its rest position while hovered or pressed.
using System;
using NorvaEngine;

public class UIFeedbackOffset : UIFeedbackTween
{
    public Vector3 hoverOffset = Vector3.zero;
    public Vector3 pressedOffset = new Vector3(2f, -2f, 0f);
    [NonSerialized] Vector3 rest;

    protected override void CaptureRest() { rest = tweenTarget.localPosition; }

    protected override UIPropertyTween LaunchTo(bool over, bool pressed)
    {
        Vector3 goal = pressed ? rest + pressedOffset : (over ? rest + hoverOffset : rest);
        return UIPositionTween.Launch(tweenTarget.gameObject, duration, goal);
    }

    protected override void SnapToRest()
    {
        UIPositionTween tween = tweenTarget.GetComponent<UIPositionTween>();
        if (tween == null)
            return;
        tween.SetValue(rest);
        tween.enabled = false;
    }
}
