// The local time the GUI's repeating controls step by.
using System;

namespace NorvaEngine
{
    public class LocalClock
    {
        // A clock of the caller's in place of the system's (tests step time with it); null for the system's.
        internal static Func<DateTime> source;

        public static DateTime now
        {
            get { return source != null ? source() : DateTime.Now; }
        }
    }
}
