// Frames of the host's player loop on its stepped clock, stepped by the fixtures.
using System;
using System.Runtime.CompilerServices;
using NetClientTests;

namespace NorvaEngine.Tests
{
    public static class GameFrames
    {
        // One frame after the clock moved by the seconds; open transfers get up to
        // pumpMs of real time for their sockets first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step(float seconds, int pumpMs);

        // The stepped real-time clock, in seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern double Now();

        public const float Frame = 0.1f;

        // Frames (each with the manager's update when one is given) until the test
        // holds, at most the count; true when it held.
        public static bool Until(Func<bool> done, int maxFrames, AppManager manager = null, float seconds = Frame)
        {
            for (int i = 0; i < maxFrames; i++)
            {
                if (done())
                    return true;
                Step(seconds, 5);
                if (manager != null)
                    manager.Update();
            }
            return done();
        }

        // Frames until the test holds or the real-time budget runs out: for what moves on
        // a thread of its own (the worker road), which no frame count bounds.
        public static bool UntilWithin(Func<bool> done, int timeoutMs, AppManager manager = null)
        {
            DateTime deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
            while (!done())
            {
                if (DateTime.UtcNow > deadline)
                    return done();
                Step(Frame, 5);
                if (manager != null)
                    manager.Update();
            }
            return true;
        }

        // The peer's next line with the prefix, frames stepping until it comes: a transfer
        // moves only while frames run.
        public static string Expect(PeerProcess peer, string prefix, AppManager manager, int maxFrames = 400)
        {
            string line = null;
            if (!Until(() => (line = peer.Take(prefix)) != null, maxFrames, manager))
                NUnit.Framework.Assert.Fail("the peer did not report '" + prefix + "'");
            return line;
        }

        public static void Run(int frames, AppManager manager = null, float seconds = Frame)
        {
            for (int i = 0; i < frames; i++)
            {
                Step(seconds, 2);
                if (manager != null)
                    manager.Update();
            }
        }
    }
}
