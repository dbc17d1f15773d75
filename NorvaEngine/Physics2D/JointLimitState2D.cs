// Where a 2D joint stands against its limits.
namespace NorvaEngine
{
    public enum JointLimitState2D
    {
        Inactive = 0,
        LowerLimit = 1,
        UpperLimit = 2,
        EqualLimits = 3,
    }
}
