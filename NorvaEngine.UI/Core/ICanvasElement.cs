// Anything the canvas rebuild registry can queue.
namespace NorvaEngine.UI
{
    public interface ICanvasElement
    {
        void RebuildPhase(CanvasUpdatePhase phase);
        Transform transform { get; }
        bool IsGone();
    }
}
