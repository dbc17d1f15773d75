// How the packer placed a sprite in its atlas.
namespace NorvaEngine
{
    public enum SpritePackingMode
    {
        Tight = 0,
        Rectangle = 1,
    }
}
