// What a drag mover or a drag-pan camera does after the release: nothing,
// glide on, or glide on and spring back inside its limits.
public enum UIDragReleaseMotion
{
    None = 0,
    Momentum = 1,
    MomentumAndSpring = 2,
}
