// Resumes a coroutine after the frame's rendering.
namespace NorvaEngine
{
    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }
}
