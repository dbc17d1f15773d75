// Whether a style's content may spill over its rectangle or is cut to it.
namespace NorvaEngine
{
    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1,
    }
}
