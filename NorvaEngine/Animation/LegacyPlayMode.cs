// The retired play modes; 1 queues the clip behind the playing states.
namespace NorvaEngine
{
    public enum LegacyPlayMode
    {
        StopSameLayer = 0,
        StopAll = 4,
        AtEnd = 1,
    }
}
