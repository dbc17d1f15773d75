// Plays the property tweens of one group on a target object when its own
// object is clicked, hovered, pressed, selected or switched; runs callbacks
// once the last tween of a play has finished.
using System;
using NorvaEngine;

public class UITweenTrigger : UIInteractionTrigger
{
    public static UITweenTrigger current;

    public GameObject tweenOwner;
    [NonSerialized] UIPropertyTween[] tweens;
    public int groupId;
    public bool rewindOnPlay;
    public bool rewindIfInactive;
    public bool withChildren;
    [NonSerialized] int activeCount;
    [NonSerialized] UIHookCallback finishedHook;

    void Awake()
    {
        DropLegacyWhenHooked();
    }

    void Start()
    {
        started = true;
        if (tweenOwner == null)
            tweenOwner = gameObject;
    }

    void UiHover(bool over) { HandleHover(over); }
    void UiPress(bool pressed) { HandlePress(pressed); }
    void UiClick() { HandleClick(); }
    void UiDoubleClick() { HandleDoubleClick(); }
    void UiSelect(bool selected) { HandleSelect(selected); }
    void UiDragOut(GameObject dragged) { HandleDragOut(); }

    public override void HandleHover(bool over)
    {
        if (!enabled || !Matches(UITriggerCondition.Hover, UITriggerCondition.HoverStart, UITriggerCondition.HoverEnd, over))
            return;
        activated = over && trigger == UITriggerCondition.Hover;
        Play(over);
    }

    public void HandlePress(bool pressed)
    {
        if (!enabled || !Matches(UITriggerCondition.Press, UITriggerCondition.PressStart, UITriggerCondition.PressEnd, pressed))
            return;
        activated = pressed && trigger == UITriggerCondition.Press;
        Play(pressed);
    }

    public void HandleSelect(bool selected)
    {
        if (!enabled || !Matches(UITriggerCondition.Select, UITriggerCondition.SelectStart, UITriggerCondition.SelectEnd, selected))
            return;
        activated = selected && trigger == UITriggerCondition.Select;
        Play(selected);
    }

    public void HandleClick()
    {
        if (enabled && trigger == UITriggerCondition.Click)
            Play(true);
    }

    public void HandleDoubleClick()
    {
        if (enabled && trigger == UITriggerCondition.DoubleClick)
            Play(true);
    }

    public void HandleDragOut()
    {
        if (!enabled || !activated)
            return;
        activated = false;
        Play(false);
    }

    public override void HandleSwitch()
    {
        UISwitch s = UISwitch.current;
        if (enabled && s != null && MatchesSwitch(s.GetValue()))
            Play(s.GetValue());
    }

    public void Play(bool forward)
    {
        activeCount = 0;
        GameObject go = tweenOwner != null ? tweenOwner : gameObject;
        bool inactive = !UITools.IsActiveInHierarchy(go);
        if (inactive && whenInactive != UIActivationRule.ActivateThenPlay)
            return;
        if (inactive)
            UITools.SetActive(go, true);
        tweens = withChildren ? go.GetComponentsInChildren<UIPropertyTween>() : go.GetComponents<UIPropertyTween>();
        if (tweens.Length == 0)
        {
            if (afterFinish != UIDeactivationRule.KeepActive)
                UITools.SetActive(tweenOwner, false);
            return;
        }
        if (runDirection == UIPlayDirection.Backward)
            forward = !forward;
        if (finishedHook == null)
            finishedHook = HandleFinished;
        for (int i = 0; i < tweens.Length; ++i)
        {
            UIPropertyTween tween = tweens[i];
            if (tween.group != groupId)
                continue;
            if (!UITools.IsActiveInHierarchy(go))
                UITools.SetActive(go, true);
            ++activeCount;
            UIEventHook.Add(tween.finishedCallbacks, finishedHook, true);
            if (runDirection == UIPlayDirection.OppositeOfLast)
            {
                tween.FlipDirection();
                continue;
            }
            if (rewindOnPlay || (rewindIfInactive && !tween.enabled))
                tween.ResetToBeginning();
            tween.Play(forward);
        }
    }

    void Update()
    {
        if (afterFinish == UIDeactivationRule.KeepActive || tweens == null)
            return;
        bool allInDirection = true;
        for (int i = 0; i < tweens.Length; ++i)
        {
            UIPropertyTween tween = tweens[i];
            if (tween == null || tween.group != groupId)
                continue;
            if (tween.enabled)
                return;
            if (tween.GetDirection() != (int)afterFinish)
                allInDirection = false;
        }
        if (allInDirection)
            UITools.SetActive(tweenOwner, false);
        tweens = null;
    }

    void HandleFinished()
    {
        --activeCount;
        if (activeCount != 0 || current != null)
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
