// What the animation and tween triggers share: the trigger condition and its
// tests, the hook into the switch on the object, the on-enable catch-up with
// the pointer that is already over or pressing the object, and the finish
// callbacks with the legacy finish message of older data.
using System;
using System.Collections.Generic;
using NorvaEngine;

public abstract class UIInteractionTrigger : MonoBehaviour
{
    public List<UIEventHook> finishedHandlers = new List<UIEventHook>();
    public GameObject legacyTarget;
    public string legacyFinishMethod;
    public UITriggerCondition trigger = UITriggerCondition.Click;
    public UIPlayDirection runDirection = UIPlayDirection.Onward;
    public UIActivationRule whenInactive = UIActivationRule.LeaveInactive;
    public UIDeactivationRule afterFinish = UIDeactivationRule.KeepActive;
    [NonSerialized] protected bool started;
    [NonSerialized] protected bool activated;
    [NonSerialized] UIHookCallback switchHook;

    // A valid callback list supersedes the legacy message.
    protected void DropLegacyWhenHooked()
    {
        if (legacyTarget != null && UIEventHook.IsValid(finishedHandlers))
        {
            legacyTarget = null;
            legacyFinishMethod = null;
        }
    }

    // The legacy message goes out at most once.
    protected void RunFinishedHandlers()
    {
        UIEventHook.Execute(finishedHandlers);
        if (legacyTarget != null && !string.IsNullOrEmpty(legacyFinishMethod))
            legacyTarget.SendMessage(legacyFinishMethod, null, SendMessageOptions.DontRequireReceiver);
        legacyTarget = null;
    }

    public bool IsDualState() { return trigger == UITriggerCondition.Press || trigger == UITriggerCondition.Hover; }

    protected bool Matches(UITriggerCondition both, UITriggerCondition onStart, UITriggerCondition onEnd, bool state)
    {
        return trigger == both || (trigger == onStart && state) || (trigger == onEnd && !state);
    }

    protected bool MatchesSwitch(bool state)
    {
        return trigger == UITriggerCondition.SwitchChanged || (trigger == UITriggerCondition.SwitchedOn && state) ||
               (trigger == UITriggerCondition.SwitchedOff && !state);
    }

    protected virtual void OnEnable()
    {
        if (started)
            HandleHover(UICamera.IsHighlightedObject(gameObject));
        UICamera.MouseOrTouch t = UICamera.activePointer;
        if (t != null)
        {
            if (trigger == UITriggerCondition.Press || trigger == UITriggerCondition.PressStart)
                activated = t.pressTarget == gameObject;
            if (trigger == UITriggerCondition.Hover || trigger == UITriggerCondition.HoverStart)
                activated = t.currentTarget == gameObject;
        }
        UISwitch s = GetComponent<UISwitch>();
        if (s != null)
        {
            if (switchHook == null)
                switchHook = HandleSwitch;
            UIEventHook.Add(s.onChange, switchHook);
        }
    }

    protected virtual void OnDisable()
    {
        UISwitch s = GetComponent<UISwitch>();
        if (s != null && switchHook != null)
            UIEventHook.Remove(s.onChange, switchHook);
    }

    public abstract void HandleHover(bool over);

    public abstract void HandleSwitch();
}
