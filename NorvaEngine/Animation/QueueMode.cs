// When a queued state starts.
namespace NorvaEngine
{
    public enum QueueMode
    {
        CompleteOthers = 0,
        PlayNow = 5,
    }
}
