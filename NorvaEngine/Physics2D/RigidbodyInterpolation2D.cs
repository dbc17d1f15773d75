// How a 2D body is shown between simulation steps.
namespace NorvaEngine
{
    public enum RigidbodyInterpolation2D
    {
        None = 0,
        Interpolate = 1,
        Extrapolate = 2,
    }
}
