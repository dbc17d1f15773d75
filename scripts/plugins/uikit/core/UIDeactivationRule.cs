// When an animation player deactivates its object after finishing: after a
// backward play, never, or after a forward play.
public enum UIDeactivationRule
{
    DeactivateAfterBackward = -1,
    KeepActive = 0,
    DeactivateAfterOnward = 1,
}
