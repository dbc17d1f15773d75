// How a joint that drifted too far is pulled back into place.
namespace NorvaEngine
{
    public enum JointProjectionMode
    {
        None = 0,
        PointDistance = 1,
        LinearDistance = 2,
    }
}
