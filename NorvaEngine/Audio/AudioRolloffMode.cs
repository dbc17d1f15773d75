// How a source's volume falls with distance; the native source's own numbering.
namespace NorvaEngine
{
    public enum AudioRolloffMode
    {
        Logarithmic = 0,
        Linear = 1,
        Custom = 2,
    }
}
