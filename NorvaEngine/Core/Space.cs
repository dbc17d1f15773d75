// The frame of Transform.Translate and Transform.Rotate.
namespace NorvaEngine
{
    public enum Space
    {
        World = 0,
        Self = 1,
    }
}
