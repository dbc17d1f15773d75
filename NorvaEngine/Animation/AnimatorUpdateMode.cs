// When an animator advances: every frame, in the physics step, or every frame on unscaled time.
namespace NorvaEngine
{
    public enum AnimatorUpdateMode
    {
        Normal = 0,
        AnimatePhysics = 1,
        UnscaledTime = 2,
    }
}
