// How freely a configurable joint moves along one axis.
namespace NorvaEngine
{
    public enum ConfigurableJointMotion
    {
        Locked = 0,
        Limited = 1,
        Free = 2,
    }
}
