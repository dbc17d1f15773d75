// The body part a target match or SetTarget follows: the root, the body, or one of the four goals.
namespace NorvaEngine
{
    public enum AvatarTarget
    {
        Root = 0,
        Body = 1,
        LeftFoot = 2,
        RightFoot = 3,
        LeftHand = 4,
        RightHand = 5,
    }
}
