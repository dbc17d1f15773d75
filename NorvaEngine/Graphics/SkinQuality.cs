// Bones per vertex a skinned renderer uses; Auto follows the quality settings.
namespace NorvaEngine
{
    public enum SkinQuality
    {
        Auto = 0,
        Bone1 = 1,
        Bone2 = 2,
        Bone4 = 4,
    }
}
