// Passed with the message senders; the engine gives it no effect.
namespace NorvaEngine
{
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    }
}
