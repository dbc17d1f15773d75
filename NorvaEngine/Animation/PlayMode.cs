// How playing a state treats the others.
namespace NorvaEngine
{
    public enum PlayMode
    {
        StopSameLayer = 0,
        StopAll = 4,
    }
}
