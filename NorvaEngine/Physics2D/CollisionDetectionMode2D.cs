// Discrete or continuous collision detection of a 2D body.
namespace NorvaEngine
{
    public enum CollisionDetectionMode2D
    {
        Discrete = 0,
        Continuous = 1,
    }
}
