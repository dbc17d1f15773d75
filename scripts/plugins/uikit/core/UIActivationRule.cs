// What an animation player does with an inactive object: nothing, activate it
// first, or play anyway (the animator form's choice only).
public enum UIActivationRule
{
    LeaveInactive = 0,
    ActivateThenPlay = 1,
    PlayEvenIfInactive = 2,
}
