// The time the GUI's repeating controls step by. It runs from a monotonic
// counter (anchored to the local time once), so that a change of the wall
// clock neither stalls a held arrow nor makes it fire a burst of steps.
using System;
using System.Diagnostics;

namespace NorvaEngine
{
    public class LocalClock
    {
        static readonly DateTime s_Origin = DateTime.Now;
        static readonly Stopwatch s_Elapsed = Stopwatch.StartNew();

        // A clock of the caller's in place of the counter (tests step time with it); null for the counter.
        internal static Func<DateTime> source;

        public static DateTime now
        {
            get { return source != null ? source() : s_Origin + s_Elapsed.Elapsed; }
        }
    }
}
