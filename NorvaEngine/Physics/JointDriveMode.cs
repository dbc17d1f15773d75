// What a joint drive follows; the values combine.
using System;

namespace NorvaEngine
{
    [Flags]
    public enum JointDriveMode
    {
        None = 0,
        Position = 1,
        Velocity = 2,
        PositionAndVelocity = 3,
    }
}
