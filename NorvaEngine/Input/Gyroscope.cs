// The handle of one device gyroscope, by index; its readings are other members.
namespace NorvaEngine
{
    public sealed partial class Gyroscope
    {
        internal int gyroIndex;

        internal Gyroscope(int index) { gyroIndex = index; }
    }
}
