// Resumes a coroutine in the next fixed-step pass.
namespace NorvaEngine
{
    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }
}
