// Multiplayer client throughput against anchors measured in the same run:
// encoding and decoding a 1 MB nested object against Buffer.BlockCopy of the
// same bytes, and level-9 compression against Python's zlib on the same data.
using System;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using Mpx.Entities.Data;
using Mpx.Util;

public static class NetClientBench
{
    // Best seconds per call over repeated runs lasting at least minSeconds.
    static double Time(Action action, double minSeconds = 1.0)
    {
        action();
        double best = double.MaxValue, total = 0;
        while (total < minSeconds)
        {
            var watch = Stopwatch.StartNew();
            action();
            double s = watch.Elapsed.TotalSeconds;
            total += s;
            best = Math.Min(best, s);
        }
        return best;
    }

    static MpDataObject Payload()
    {
        var rng = new Random(24);
        var root = new MpDataObject();
        var rooms = new MpDataArray();
        for (int r = 0; r < 720; ++r)
        {
            var room = new MpDataObject();
            room.PutInt("id", r);
            room.PutUtfString("name", "Room number " + r);
            room.PutBool("game", r % 3 == 0);
            var users = new MpDataArray();
            for (int u = 0; u < 12; ++u)
            {
                var user = new MpDataObject();
                user.PutInt("id", rng.Next());
                user.PutUtfString("name", "player_" + rng.Next(100000));
                user.PutShort("privilege", (short)rng.Next(4));
                user.PutFloatArray("pos", new[] { (float)rng.NextDouble(), (float)rng.NextDouble(), 0f });
                user.PutLong("seen", rng.Next());
                users.AddMpObject(user);
            }
            room.PutMpArray("users", users);
            var vars = new byte[400];
            rng.NextBytes(vars);
            room.PutByteArray("blob", new ByteArray(vars));
            rooms.AddMpObject(room);
        }
        root.PutMpArray("rooms", rooms);
        return root;
    }

    static double PythonZlibSeconds(byte[] data)
    {
        string path = Path.GetTempFileName();
        try
        {
            File.WriteAllBytes(path, data);
            var start = new ProcessStartInfo("python3", "-c \"import sys,time,zlib\n"
                + "d=open(sys.argv[1],'rb').read()\nbest=9e9\nt0=time.perf_counter()\n"
                + "while time.perf_counter()-t0<1.0:\n s=time.perf_counter(); zlib.compress(d,9); best=min(best,time.perf_counter()-s)\n"
                + "print(best)\" " + path) { UseShellExecute = false, RedirectStandardOutput = true };
            using (var p = Process.Start(start))
            {
                string output = p.StandardOutput.ReadToEnd();
                p.WaitForExit();
                return double.Parse(output.Trim(), CultureInfo.InvariantCulture);
            }
        }
        finally
        {
            File.Delete(path);
        }
    }

    static void Report(string name, double mbPerSecond, string anchor, double anchorMbPerSecond)
    {
        Console.WriteLine(string.Format(CultureInfo.InvariantCulture,
            "{0,-28} {1,9:F1} MB/s   {2,-22} {3,9:F1} MB/s   ratio {4:F3}",
            name, mbPerSecond, anchor, anchorMbPerSecond, mbPerSecond / anchorMbPerSecond));
    }

    public static int Main()
    {
        MpDataObject payload = Payload();
        byte[] wire = payload.ToBinary().Bytes;
        double mb = wire.Length / 1048576.0;
        Console.WriteLine(string.Format(CultureInfo.InvariantCulture, "payload: {0} bytes", wire.Length));

        var target = new byte[wire.Length];
        double copy = Time(() => Buffer.BlockCopy(wire, 0, target, 0, wire.Length));
        double encode = Time(() => payload.ToBinary());
        double decode = Time(() => MpDataObject.NewFromBinaryData(new ByteArray(wire)));
        Report("encode 1 MB nested object", mb / encode, "Buffer.BlockCopy", mb / copy);
        Report("decode 1 MB nested object", mb / decode, "Buffer.BlockCopy", mb / copy);

        double compress = Time(() => new ByteArray((byte[])wire.Clone()).Compress());
        double python = PythonZlibSeconds(wire);
        Report("ByteArray.Compress level 9", mb / compress, "python zlib level 9", mb / python);
        var packed = new ByteArray((byte[])wire.Clone());
        packed.Compress();
        byte[] packedBytes = packed.Bytes;
        double inflate = Time(() => new ByteArray((byte[])packedBytes.Clone()).Uncompress());
        Report("ByteArray.Uncompress", mb / inflate, "Buffer.BlockCopy", mb / copy);
        return 0;
    }
}
