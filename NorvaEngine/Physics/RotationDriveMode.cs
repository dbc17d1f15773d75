// Which drives turn a configurable joint: twist and swing apart, or one slerp drive.
namespace NorvaEngine
{
    public enum RotationDriveMode
    {
        XAndYZ = 0,
        Slerp = 1,
    }
}
