// The real clock: wall time and thread-pool timers whose callbacks never throw.
using System;
using System.Threading;

namespace Mpx.Util
{
    public class MpSystemClock : IMpClock
    {
        public static readonly MpSystemClock Instance = new MpSystemClock();

        public DateTime Now { get { return DateTime.Now; } }

        public IMpTimer CreateTimer() { return new OneShot(); }

        class OneShot : IMpTimer
        {
            readonly object gate = new object();
            Timer timer;

            public void Start(int delayMs, Action callback)
            {
                lock (gate)
                {
                    if (timer != null)
                        timer.Dispose();
                    timer = new Timer(_ => Run(callback), null, delayMs, Timeout.Infinite);
                }
            }

            static void Run(Action callback)
            {
                // An exception on a pool thread would end the process.
                try { callback(); }
                catch (Exception e) { Console.Error.WriteLine("[Mp timer] " + e); }
            }

            public void Stop()
            {
                lock (gate)
                {
                    if (timer != null)
                        timer.Dispose();
                    timer = null;
                }
            }

            public void Dispose() { Stop(); }
        }
    }
}
