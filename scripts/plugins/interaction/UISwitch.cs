// The kit's on/off control: check box, radio button, tab. Switches of one
// non-zero group are a radio group; the state shows by fading a check mark
// and playing an animation, and every change is announced with the switch
// published while its callbacks run.
using System;
using System.Collections.Generic;
using NorvaEngine;

public class UISwitch : UIControlBase
{
    public static readonly GrowList<UISwitch> activeSwitches = new GrowList<UISwitch>();
    public static UISwitch current;

    public UIWidget checkMark;
    public Animation checkAnimation;
    public List<UIEventHook> onChange = new List<UIEventHook>();
    public UIWidget legacyCheckSprite;
    public Animation legacyCheckAnimation;
    public GameObject legacyReceiver;
    public string legacyMethodName = UIInteractionTexts.LegacySwitchMessage;
    public int group;
    public bool startsOn;
    public bool instantSwitch;
    public bool allowNone;
    public bool legacyStartsOn;
    [NonSerialized] bool on = true;
    [NonSerialized] bool started;

    public bool GetValue() { return started ? on : startsOn; }

    // A grouped switch is switched off only by another member, unless its
    // group allows none on.
    public void SetValue(bool state)
    {
        if (!started)
        {
            startsOn = state;
            return;
        }
        if (group != 0 && !state && !allowNone)
            return;
        Apply(state);
    }

    public bool GetLegacyValue() { return GetValue(); }

    public void SetLegacyValue(bool state) { SetValue(state); }

    public static UISwitch GetActiveSwitch(int group)
    {
        for (int i = 0; i < activeSwitches.count; ++i)
        {
            UISwitch s = activeSwitches[i];
            if (s != null && s.group == group && s.on)
                return s;
        }
        return null;
    }

    void OnEnable() { activeSwitches.Append(this); }

    void OnDisable() { activeSwitches.RemoveValue(this); }

    void Start()
    {
        if (legacyStartsOn)
        {
            legacyStartsOn = false;
            startsOn = true;
        }
        if (!Application.isPlaying)
        {
            if (checkMark == null && legacyCheckSprite != null)
            {
                checkMark = legacyCheckSprite;
                legacyCheckSprite = null;
            }
            if (checkAnimation == null && legacyCheckAnimation != null)
            {
                checkAnimation = legacyCheckAnimation;
                legacyCheckAnimation = null;
            }
            if (UIEventHook.IsValid(onChange))
            {
                legacyReceiver = null;
                legacyMethodName = null;
            }
            return;
        }
        on = !startsOn;
        started = true;
        bool wasInstant = instantSwitch;
        instantSwitch = true;
        Apply(startsOn);
        instantSwitch = wasInstant;
    }

    void UiClick() { HandleClick(); }

    public void HandleClick()
    {
        if (enabled)
            SetValue(!GetValue());
    }

    public void Apply(bool state)
    {
        if (!started)
        {
            on = startsOn = state;
            if (checkMark != null)
                checkMark.SetAlpha(state ? 1f : 0f);
            return;
        }
        if (state == on)
            return;
        if (state && group != 0)
            SwitchOffGroup();
        on = state;
        bool shownAtOnce = instantSwitch || !UITools.IsActiveAndEnabled(this);
        if (checkMark != null)
        {
            if (shownAtOnce)
                checkMark.SetAlpha(state ? 1f : 0f);
            else
                UIAlphaTween.Launch(checkMark.gameObject, 0.15f, state ? 1f : 0f);
        }
        if (current == null)
            AnnounceChange(state);
        if (checkAnimation != null)
        {
            UIAnimationPlayer player = UIAnimationPlayer.Play(checkAnimation, null, state ? UIPlayDirection.Onward : UIPlayDirection.Backward,
                                                              UIActivationRule.PlayEvenIfInactive, UIDeactivationRule.KeepActive);
            if (player != null && shownAtOnce)
                player.JumpToEnd();
        }
    }

    // A member's announcement may enable or disable others: the walk starts
    // over whenever the list changes size, so every member is reached.
    void SwitchOffGroup()
    {
        int size = activeSwitches.count;
        for (int i = 0; i < size;)
        {
            UISwitch s = activeSwitches[i];
            if (s != null && s != this && s.group == group)
                s.Apply(false);
            if (activeSwitches.count != size)
            {
                size = activeSwitches.count;
                i = 0;
            }
            else
                ++i;
        }
    }

    void AnnounceChange(bool state)
    {
        current = this;
        try
        {
            if (UIEventHook.IsValid(onChange))
                UIEventHook.Execute(onChange);
            else if (legacyReceiver != null && !string.IsNullOrEmpty(legacyMethodName))
                legacyReceiver.SendMessage(legacyMethodName, state, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            current = null;
        }
    }
}
