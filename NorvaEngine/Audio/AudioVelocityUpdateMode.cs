// When sources and listeners derive their velocity: resolved on first use, the fixed step, or every frame.
namespace NorvaEngine
{
    public enum AudioVelocityUpdateMode
    {
        Auto = 0,
        Fixed = 1,
        Dynamic = 2,
    }
}
