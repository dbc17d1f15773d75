// Bones that may move one skinned vertex.
namespace NorvaEngine
{
    public enum BlendWeights
    {
        OneBone = 1,
        TwoBones = 2,
        FourBones = 4,
    }
}
