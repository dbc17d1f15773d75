// The base of the objects a coroutine yields to say when it resumes.
namespace NorvaEngine
{
    public class YieldInstruction
    {
    }
}
