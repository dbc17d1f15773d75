// Resumes a coroutine once the seconds have passed on the frame clock, not before the next frame.
namespace NorvaEngine
{
    public sealed class WaitForSeconds : YieldInstruction
    {
        // The engine reads this, the instruction's first field.
        internal float m_Seconds;

        public WaitForSeconds(float seconds) { m_Seconds = seconds; }
    }
}
