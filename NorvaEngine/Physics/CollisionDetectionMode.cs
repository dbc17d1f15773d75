// Whether a fast body's shapes are swept between steps.
namespace NorvaEngine
{
    public enum CollisionDetectionMode
    {
        Discrete = 0,
        Continuous = 1,
        ContinuousDynamic = 2,
    }
}
