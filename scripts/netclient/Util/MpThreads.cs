// Background threads of the client: named, counted while alive, and guarded so
// that an exception is logged and ends only its own thread.
using System;
using System.Threading;

namespace Mpx.Util
{
    public static class MpThreads
    {
        static int alive;

        // Threads started here that have not ended yet.
        public static int Alive { get { return Volatile.Read(ref alive); } }

        public static Thread Start(string name, Action body)
        {
            var thread = new Thread(() =>
            {
                try { body(); }
                catch (Exception e) { Console.Error.WriteLine("[Mp thread " + name + "] " + e); }
                finally { Interlocked.Decrement(ref alive); }
            });
            thread.Name = name;
            thread.IsBackground = true;
            Interlocked.Increment(ref alive);
            try
            {
                thread.Start();
            }
            catch
            {
                Interlocked.Decrement(ref alive);
                throw;
            }
            return thread;
        }
    }
}
