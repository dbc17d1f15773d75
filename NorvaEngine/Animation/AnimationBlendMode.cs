// How a state's curves join the pose.
namespace NorvaEngine
{
    public enum AnimationBlendMode
    {
        Blend = 0,
        Additive = 1,
    }
}
