// How a force acts: over the next step, or as an impulse at once.
namespace NorvaEngine
{
    public enum ForceMode2D
    {
        Force = 0,
        Impulse = 1,
    }
}
