// How a body's drawn pose follows its simulated poses between fixed steps.
namespace NorvaEngine
{
    public enum RigidbodyInterpolation
    {
        None = 0,
        Interpolate = 1,
        Extrapolate = 2,
    }
}
