// The feedback family's shared behaviour: a rest value captured once at
// start, a hover and a pressed goal, and a transform tween towards the goal
// on every hover and press; disabling snaps the target back to rest.
using System;
using NorvaEngine;

public abstract class UIFeedbackTween : MonoBehaviour
{
    public Transform tweenTarget;
    public float duration = 0.2f;
    [NonSerialized] protected bool started;

    protected abstract void CaptureRest();
    protected abstract UIPropertyTween LaunchTo(bool over, bool pressed);
    protected abstract void SnapToRest();

    protected void Start()
    {
        if (started)
            return;
        started = true;
        if (tweenTarget == null)
            tweenTarget = transform;
        CaptureRest();
    }

    protected void OnEnable()
    {
        if (started)
            HandleHover(UICamera.IsHighlightedObject(gameObject));
    }

    protected void OnDisable()
    {
        if (started && tweenTarget != null)
            SnapToRest();
    }

    void UiPress(bool pressed) { HandlePress(pressed); }
    void UiHover(bool over) { HandleHover(over); }
    void UiSelect(bool selected) { HandleSelect(selected); }

    public void HandlePress(bool pressed)
    {
        if (!enabled)
            return;
        Start();
        bool over = !pressed && UICamera.IsHighlightedObject(gameObject);
        Ease(LaunchTo(over, pressed));
    }

    public void HandleHover(bool over)
    {
        if (!enabled)
            return;
        Start();
        Ease(LaunchTo(over, false));
    }

    public void HandleSelect(bool selected)
    {
        if (enabled && (!selected || UICamera.activeScheme == UIInputScheme.PadInput))
            HandleHover(selected);
    }

    static void Ease(UIPropertyTween tween)
    {
        if (tween != null)
            tween.easing = UITweenEasing.SineEaseInOut;
    }
}
