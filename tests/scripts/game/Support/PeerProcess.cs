// A loopback peer process started by a fixture: its stdout lines are queued for
// Expect, its stdin takes commands answered by "done COMMAND". Every wait is bounded.
using System;
using System.Collections.Concurrent;
using System.Diagnostics;
using System.Threading;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public class PeerProcess : IDisposable
    {
        readonly Process process;
        readonly BlockingCollection<string> lines = new BlockingCollection<string>();

        public PeerProcess(string script, string arguments)
        {
            var start = new ProcessStartInfo("python3", "-u \"" + script + "\" " + arguments)
            {
                UseShellExecute = false, RedirectStandardInput = true, RedirectStandardOutput = true,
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

        public static string PeersFolder { get { return Environment.GetEnvironmentVariable("NORVA_GAME_PEERS"); } }
        public static string Scratch { get { return Environment.GetEnvironmentVariable("NORVA_GAME_SCRATCH"); } }

        public void Command(string line)
        {
            process.StandardInput.WriteLine(line);
            process.StandardInput.Flush();
            Expect("done " + line.Split(' ')[0]);
        }

        public string Expect(string prefix, int timeoutMs = 20000)
        {
            DateTime deadline = DateTime.UtcNow.AddMilliseconds(timeoutMs);
            while (true)
            {
                string line;
                TimeSpan left = deadline - DateTime.UtcNow;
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

        public void Dispose()
        {
            try
            {
                process.StandardInput.Close();
                if (!process.WaitForExit(10000))
                    process.Kill();
            }
            catch (InvalidOperationException)
            {
            }
            process.Dispose();
        }
    }
}
