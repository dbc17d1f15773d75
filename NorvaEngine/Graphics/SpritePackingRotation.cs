// The rotation the packer gave a sprite in its atlas.
namespace NorvaEngine
{
    public enum SpritePackingRotation
    {
        None = 0,
        FlipHorizontal = 1,
        FlipVertical = 2,
        Rotate180 = 3,
        Any = 15,
    }
}
