// Test support for the transports: a stepped clock and the loopback server process.
using System;
using System.Collections;
using System.Collections.Concurrent;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Threading;
using Mpx.Core;
using Mpx.Link;
using Mpx.Logging;
using Mpx.Util;
using NUnit.Framework;

namespace NetClientTests
{
    // Time moves only when the test advances it; due timers fire on the test's thread.
    public class ManualClock : IMpClock
    {
        readonly object gate = new object();
        readonly List<ManualTimer> timers = new List<ManualTimer>();
        DateTime now = new DateTime(2026, 1, 1, 0, 0, 0);
        int armed;

        public DateTime Now { get { lock (gate) return now; } }
        public int ArmedCount { get { return Volatile.Read(ref armed); } }

        public IMpTimer CreateTimer()
        {
            var timer = new ManualTimer(this);
            lock (gate) timers.Add(timer);
            return timer;
        }

        public void Advance(int ms)
        {
            DateTime target;
            lock (gate) target = now.AddMilliseconds(ms);
            while (true)
            {
                ManualTimer due;
                lock (gate)
                {
                    due = timers.Where(t => t.Due.HasValue && t.Due.Value <= target).OrderBy(t => t.Due.Value).FirstOrDefault();
                    if (due == null)
                    {
                        now = target;
                        return;
                    }
                    now = due.Due.Value;
                }
                due.Fire();
            }
        }

        public class ManualTimer : IMpTimer
        {
            readonly ManualClock clock;
            Action callback;
            public DateTime? Due;

            public ManualTimer(ManualClock clock) { this.clock = clock; }

            public void Start(int delayMs, Action action)
            {
                lock (clock.gate)
                {
                    Due = clock.now.AddMilliseconds(delayMs);
                    callback = action;
                }
                Interlocked.Increment(ref clock.armed);
            }

            public void Stop() { lock (clock.gate) Due = null; }
            public void Dispose() { Stop(); }

            public void Fire()
            {
                Action action;
                lock (clock.gate)
                {
                    action = callback;
                    Due = null;
                }
                if (action != null)
                    action();
            }
        }
    }

    // A loopback peer process started by a test: its stdout lines are queued for
    // Expect, its stdin takes commands answered by "done COMMAND". Every wait is bounded.
    public class PeerProcess : IDisposable
    {
        readonly Process process;
        readonly BlockingCollection<string> lines = new BlockingCollection<string>();

        public PeerProcess(string script, string arguments)
        {
            var start = new ProcessStartInfo("python3", "-u \"" + script + "\" " + arguments)
            {
                UseShellExecute = false, RedirectStandardInput = true, RedirectStandardOutput = true
            };
            process = Process.Start(start);
            var reader = new Thread(() =>
            {
                string line;
                while ((line = process.StandardOutput.ReadLine()) != null)
                    lines.Add(line);
                lines.CompleteAdding();
            }) { IsBackground = true };
            reader.Start();
        }

        public void Command(string line)
        {
            process.StandardInput.WriteLine(line);
            process.StandardInput.Flush();
            Expect("done " + line.Split(' ')[0]);
        }

        public string Expect(string prefix, int timeoutMs = 20000)
        {
            var deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
            while (true)
            {
                string line;
                var left = deadline - DateTime.UtcNow;
                if (left <= TimeSpan.Zero || !lines.TryTake(out line, left))
                    throw new AssertionException("the peer did not report '" + prefix + "' within " + timeoutMs + " ms");
                if (line.StartsWith(prefix, StringComparison.Ordinal))
                    return line;
            }
        }

        // The next line with the prefix that has arrived by now, or null.
        public string Take(string prefix)
        {
            string line;
            while (lines.TryTake(out line))
                if (line.StartsWith(prefix, StringComparison.Ordinal))
                    return line;
            return null;
        }

        // Nothing with the prefix arrives within the time given.
        public void ExpectNone(string prefix, int ms)
        {
            var deadline = DateTime.UtcNow.AddMilliseconds(ms);
            string line;
            TimeSpan left;
            while ((left = deadline - DateTime.UtcNow) > TimeSpan.Zero && lines.TryTake(out line, left))
                if (line.StartsWith(prefix, StringComparison.Ordinal))
                    throw new AssertionException("unexpected '" + line + "'");
        }

        public void Dispose()
        {
            try
            {
                process.StandardInput.Close();
                if (!process.WaitForExit(10000))
                    process.Kill();
            }
            catch (Exception) { }
            process.Dispose();
        }
    }

    // The loopback server, with the ports it listens on.
    public class LoopbackServer : PeerProcess
    {
        public readonly int TcpPort, UdpPort, HttpPort;

        public static string TestDir
        {
            get { return Environment.GetEnvironmentVariable("NETCLIENT_TEST_DIR"); }
        }

        public LoopbackServer()
            : base(Path.Combine(TestDir, "loopback_server.py"),
                   "\"" + Path.Combine(TestDir, "..", "..", "..", "scripts", "netclient", "MpProtocolTable.cs") + "\"")
        {
            var ports = Expect("ports", 30000).Split(' ');
            TcpPort = int.Parse(ports[1]);
            UdpPort = int.Parse(ports[2]);
            HttpPort = int.Parse(ports[3]);
        }
    }

    public static class Threads
    {
        // Waits, bounded, until every thread the client started has ended.
        public static void AssertNoneLeft(int timeoutMs = 10000)
        {
            var deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
            while (MpThreads.Alive > 0 && DateTime.UtcNow < deadline)
                Thread.Sleep(5);
            Assert.AreEqual(0, MpThreads.Alive, "client threads still running");
        }
    }
}
