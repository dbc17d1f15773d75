// Plays a legacy animation when its object is clicked, hovered, pressed,
// selected or switched, and runs callbacks when the animation finishes.
using System;
using NorvaEngine;

public class UIAnimationTrigger : UIInteractionTrigger
{
    public static UIAnimationTrigger current;

    public Animation target;
    public string clipName;
    public bool rewindOnPlay;
    public bool dropSelection;
    [NonSerialized] bool dragHighlight;

    void Awake()
    {
        UIPushButton button = GetComponent<UIPushButton>();
        if (button != null)
            dragHighlight = button.dragHighlight;
        DropLegacyWhenHooked();
    }

    // The animation player enables the animation when it plays.
    void Start()
    {
        started = true;
        if (target == null)
            target = GetComponentInChildren<Animation>();
        if (target != null && target.enabled)
            target.enabled = false;
    }

    void UiHover(bool over) { HandleHover(over); }
    void UiPress(bool pressed) { HandlePress(pressed); }
    void UiClick() { HandleClick(); }
    void UiDoubleClick() { HandleDoubleClick(); }
    void UiSelect(bool selected) { HandleSelect(selected); }
    void UiDragOver(GameObject dragged) { HandleDragOver(); }
    void UiDragOut(GameObject dragged) { HandleDragOut(); }
    void UiDrop(GameObject dropped) { HandleDrop(); }

    public override void HandleHover(bool over)
    {
        if (enabled && Matches(UITriggerCondition.Hover, UITriggerCondition.HoverStart, UITriggerCondition.HoverEnd, over))
            Play(over, IsDualState());
    }

    public void HandlePress(bool pressed)
    {
        if (enabled && Matches(UITriggerCondition.Press, UITriggerCondition.PressStart, UITriggerCondition.PressEnd, pressed))
            Play(pressed, IsDualState());
    }

    public void HandleClick()
    {
        if (enabled && trigger == UITriggerCondition.Click)
            Play(true, false);
    }

    public void HandleDoubleClick()
    {
        if (enabled && trigger == UITriggerCondition.DoubleClick)
            Play(true, false);
    }

    public void HandleSelect(bool selected)
    {
        if (enabled && Matches(UITriggerCondition.Select, UITriggerCondition.SelectStart, UITriggerCondition.SelectEnd, selected))
            Play(selected, IsDualState());
    }

    public override void HandleSwitch()
    {
        UISwitch s = UISwitch.current;
        if (enabled && s != null && MatchesSwitch(s.GetValue()))
            Play(s.GetValue(), IsDualState());
    }

    public void HandleDragOver()
    {
        if (!enabled || !IsDualState())
            return;
        UICamera.MouseOrTouch t = UICamera.activePointer;
        if ((t != null && t.dragTarget == gameObject) || (dragHighlight && trigger == UITriggerCondition.Press))
            Play(true, true);
    }

    public void HandleDragOut()
    {
        if (enabled && IsDualState() && UICamera.hoverObject != gameObject)
            Play(false, true);
    }

    public void HandleDrop()
    {
        UICamera.MouseOrTouch t = UICamera.activePointer;
        if (enabled && trigger == UITriggerCondition.Press && (t == null || t.dragTarget != gameObject))
            Play(false, true);
    }

    public void Play(bool forward) { Play(forward, true); }

    public void Play(bool forward, bool onlyIfDifferent)
    {
        if (target == null)
            return;
        if (onlyIfDifferent)
        {
            if (activated == forward)
                return;
            activated = forward;
        }
        if (dropSelection && UICamera.GetSelection() == gameObject)
            UICamera.Select(null);
        UIPlayDirection d = forward ? runDirection : (UIPlayDirection)(-(int)runDirection);
        UIAnimationPlayer player = UIAnimationPlayer.Play(target, clipName, d, whenInactive, afterFinish);
        if (player == null)
            return;
        if (rewindOnPlay)
            player.JumpToStart();
        if (finishedHandlers.Count > 0)
            UIEventHook.Add(player.finishedCallbacks, HandleFinished, true);
    }

    void HandleFinished()
    {
        if (current != null)
            return;
        current = this;
        try
        {
            RunFinishedHandlers();
        }
        finally
        {
            current = null;
        }
    }
}
