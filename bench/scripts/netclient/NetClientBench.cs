// Multiplayer client throughput against anchors measured in the same run:
// encoding and decoding a 1 MB nested object against Buffer.BlockCopy of the
// same bytes, level-9 compression against Python's zlib on the same data, the
// packet reader over loopback TCP against a raw socket read loop of the same
// bytes, the thread manager's round trip against a Monitor.Wait/Pulse queue,
// user-variable updates against a Dictionary, and requests built and encoded
// against encoding the same containers directly.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Threading;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;
using Mpx.Entities.Managers;
using Mpx.Entities.Variables;
using Mpx.Requests;
using Mpx.Link;
using Mpx.Logging;
using Mpx.Transport;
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
            "{0,-28} {1,9:F1} MB/s   {2,-22} {3,9:F1} MB/s   ratio {4:G3}",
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

        TransportBenchmarks();
        ModelBenchmarks();
        RequestBenchmarks();
        return 0;
    }

    static MpClient QuietFacade()
    {
        var facade = new MpClient();
        facade.Logger.EnableConsoleTrace = false;
        facade.Logger.EnableEventDispatching = false;
        return facade;
    }

    static void ReportRate(string name, double perSecond, string anchor, double anchorPerSecond)
    {
        Console.WriteLine(string.Format(CultureInfo.InvariantCulture,
            "{0,-28} {1,9:F2} M/s    {2,-22} {3,9:F2} M/s    ratio {4:G3}",
            name, perSecond / 1e6, anchor, anchorPerSecond / 1e6, perSecond / anchorPerSecond));
    }

    // 100,000 user-variable updates over 1,000 names: applied to a user directly,
    // and as one user-variables message through the system controller, against
    // setting the same keys and values in a Dictionary.
    static void ModelBenchmarks()
    {
        const int updates = 100000;
        var names = new string[updates];
        var values = new object[updates];
        var variables = new MpUserVariable[updates];
        var list = new MpDataArray();
        for (int i = 0; i < updates; ++i)
        {
            names[i] = "var" + (i % 1000);
            values[i] = i;
            variables[i] = new MpUserVariable(names[i], i);
            list.AddMpArray(variables[i].ToMpArray());
        }
        double dictionary = Time(() =>
        {
            var table = new Dictionary<string, object>();
            for (int i = 0; i < updates; ++i)
                table[names[i]] = values[i];
        });
        double direct = Time(() =>
        {
            var user = new User(1, "bench");
            for (int i = 0; i < updates; ++i)
                user.SetVariable(variables[i]);
        });
        var facade = new MpClient();
        facade.Logger.EnableConsoleTrace = false;
        facade.QueueEvents = false;
        var controller = new Mpx.Controllers.MpSystemController(facade.Connection);
        facade.UserManager.AddUser(new User(1, "bench"));
        var content = new MpDataObject();
        content.PutInt(MpProtocolTable.UserKey, 1);
        content.PutMpArray(MpProtocolTable.VariableListKey, list);
        var message = new MpMessage { Id = 12, Content = content };
        double viaController = Time(() => controller.HandleMessage(message));
        facade.Destroy();
        ReportRate("User.SetVariable", updates / direct, "Dictionary set", updates / dictionary);
        ReportRate("user-variables message", updates / viaController, "Dictionary set", updates / dictionary);
    }

    // The transport object the codec wraps around a message's content.
    static byte[] Encode(int controller, int action, IMpDataObject content)
    {
        var packet = new MpDataObject();
        packet.PutByte(MpProtocolCodec.ControllerIdKey, (byte)controller);
        packet.PutShort(MpProtocolCodec.ActionIdKey, (short)action);
        packet.PutMpObject(MpProtocolCodec.ParametersKey, content);
        return packet.ToBinary().Bytes;
    }

    // Extension calls and room-variable requests built, validated, executed and
    // encoded, against encoding the same containers put together by hand.
    static void RequestBenchmarks()
    {
        const int count = 20000;
        var client = new MpClient();
        client.Logger.EnableConsoleTrace = false;
        var me = new User(1, "bench", true);
        var room = new Room(3, "hall") { IsJoined = true };
        room.AddUser(me);
        client.MySelf = me;
        client.RoomManager.AddRoom(room);
        client.LastJoinedRoom = room;
        var arguments = new MpDataObject();
        arguments.PutInt("level", 3);
        arguments.PutUtfString("mode", "arena");
        var variables = new List<MpRoomVariable> { new MpRoomVariable("topic", "fight"), new MpRoomVariable("round", 4) };
        double requests = Time(() =>
        {
            for (int i = 0; i < count; ++i)
            {
                var extension = new MpExtensionRequest("getScores", arguments);
                extension.Validate(client);
                extension.Execute(client);
                IMessage m = extension.GetMessage();
                Encode(m.TargetController, m.Id, m.Content);
                var roomVars = new MpSetRoomVariablesRequest(variables);
                roomVars.Validate(client);
                roomVars.Execute(client);
                m = roomVars.GetMessage();
                Encode(m.TargetController, m.Id, m.Content);
            }
        });
        double direct = Time(() =>
        {
            for (int i = 0; i < count; ++i)
            {
                var content = new MpDataObject();
                content.PutUtfString(MpProtocolTable.CommandKey, "getScores");
                content.PutInt(MpProtocolTable.RoomKey, -1);
                content.PutMpObject(MpProtocolTable.ParamObjectKey, arguments);
                Encode(1, 13, content);
                content = new MpDataObject();
                var list = new MpDataArray();
                foreach (MpRoomVariable v in variables)
                    list.AddMpArray(v.ToMpArray());
                content.PutMpArray(MpProtocolTable.VariableListKey, list);
                content.PutInt(MpProtocolTable.RoomKey, 3);
                Encode(0, 11, content);
            }
        });
        client.Destroy();
        ReportRate("requests built and encoded", 2 * count / requests, "containers encoded", 2 * count / direct);
    }

    class Counter : MpControllerBase
    {
        public int Count;
        public readonly ManualResetEventSlim Done = new ManualResetEventSlim();
        public int Target;
        public Counter() : base(null) { }
        public override void HandleMessage(IMessage message)
        {
            if (++Count == Target) Done.Set();
        }
    }

    // A local server thread that writes the given bytes to its one client.
    static TcpListener Serve(byte[] stream)
    {
        var listener = new TcpListener(IPAddress.Loopback, 0);
        listener.Start();
        var thread = new Thread(() =>
        {
            using (TcpClient peer = listener.AcceptTcpClient())
            {
                peer.GetStream().Write(stream, 0, stream.Length);
                peer.Client.Shutdown(SocketShutdown.Send);
                var sink = new byte[16];
                try { while (peer.GetStream().Read(sink, 0, sink.Length) > 0) { } } catch (IOException) { }
            }
            listener.Stop();
        }) { IsBackground = true };
        thread.Start();
        return listener;
    }

    static void TransportBenchmarks()
    {
        const int messages = 50000;
        var content = new MpDataObject();
        content.PutUtfString("name", "player_12345");
        content.PutInt("score", 4242);
        content.PutFloatArray("pos", new[] { 1f, 2f, 3f });
        var transport = new MpDataObject();
        transport.PutByte(MpProtocolCodec.ControllerIdKey, 5);
        transport.PutShort(MpProtocolCodec.ActionIdKey, 1);
        transport.PutMpObject(MpProtocolCodec.ParametersKey, content);
        byte[] payload = transport.ToBinary().Bytes;
        var all = new MemoryStream();
        for (int i = 0; i < messages; ++i)
        {
            all.WriteByte(0x80);
            all.WriteByte((byte)(payload.Length >> 8));
            all.WriteByte((byte)payload.Length);
            all.Write(payload, 0, payload.Length);
        }
        byte[] stream = all.ToArray();
        double mb = stream.Length / 1048576.0;

        double raw = double.MaxValue, reader = double.MaxValue;
        for (int round = 0; round < 3; ++round)
        {
            var listener = Serve(stream);
            var watch = Stopwatch.StartNew();
            using (var socket = new TcpClient())
            {
                socket.Connect(IPAddress.Loopback, ((IPEndPoint)listener.LocalEndpoint).Port);
                var buffer = new byte[4096];
                long total = 0;
                int n;
                NetworkStream s = socket.GetStream();
                while ((n = s.Read(buffer, 0, buffer.Length)) > 0)
                {
                    var copy = new byte[n];
                    Buffer.BlockCopy(buffer, 0, copy, 0, n);
                    total += n;
                }
                if (total != stream.Length) throw new Exception("short read");
            }
            raw = Math.Min(raw, watch.Elapsed.TotalSeconds);

            listener = Serve(stream);
            var client = new MpConnectionClient(QuietFacade());
            client.IoHandler = new MpIOHandler(client);
            client.Init();
            var counter = new Counter { Target = messages };
            client.AddController(5, counter);
            watch = Stopwatch.StartNew();
            client.Connect("127.0.0.1", ((IPEndPoint)listener.LocalEndpoint).Port);
            if (!counter.Done.Wait(120000)) throw new Exception("packet reader did not finish");
            reader = Math.Min(reader, watch.Elapsed.TotalSeconds);
            client.Destroy();
        }
        Console.WriteLine(string.Format(CultureInfo.InvariantCulture,
            "packet reader over TCP: {0:F0} msg/s, {1:F1} MB/s; raw socket read loop {2:F1} MB/s; ratio {3:G3}",
            messages / reader, mb / reader, mb / raw, raw / reader));

        // Round trip through the in-thread and the out-thread against a Monitor queue pair.
        const int trips = 200;
        var manager = new MpThreadManager();
        manager.Start();
        var back = new ManualResetEventSlim();
        var header = new PacketHeader(false, false, false, false);
        var empty = new ByteArray();
        MpWriteCallback onOut = (h, p, u) => back.Set();
        MpDataCallback onIn = d => manager.EnqueueSend(onOut, header, empty, false);
        var watchTm = Stopwatch.StartNew();
        for (int i = 0; i < trips; ++i)
        {
            back.Reset();
            manager.EnqueueDataCall(onIn, empty.Bytes);
            back.Wait();
        }
        double managerTrip = watchTm.Elapsed.TotalSeconds / trips;
        manager.Stop();

        var inQueue = new MonitorQueue();
        var outQueue = new MonitorQueue();
        var monitorBack = new ManualResetEventSlim();
        var inThread = new Thread(() => { while (inQueue.Take() != null) outQueue.Put(1); outQueue.Put(null); }) { IsBackground = true };
        var outThread = new Thread(() => { while (outQueue.Take() != null) monitorBack.Set(); }) { IsBackground = true };
        inThread.Start();
        outThread.Start();
        var watchMq = Stopwatch.StartNew();
        for (int i = 0; i < trips * 10; ++i)
        {
            monitorBack.Reset();
            inQueue.Put(1);
            monitorBack.Wait();
        }
        double monitorTrip = watchMq.Elapsed.TotalSeconds / (trips * 10);
        inQueue.Put(null);
        inThread.Join();
        outThread.Join();
        Console.WriteLine(string.Format(CultureInfo.InvariantCulture,
            "thread manager round trip: {0:F3} ms; Monitor.Wait/Pulse queue {1:F4} ms; ratio {2:F1}",
            managerTrip * 1000, monitorTrip * 1000, managerTrip / monitorTrip));
    }

    class MonitorQueue
    {
        readonly System.Collections.Generic.Queue<object> items = new System.Collections.Generic.Queue<object>();

        public void Put(object item)
        {
            lock (items)
            {
                items.Enqueue(item);
                Monitor.Pulse(items);
            }
        }

        public object Take()
        {
            lock (items)
            {
                while (items.Count == 0)
                    Monitor.Wait(items);
                return items.Dequeue();
            }
        }
    }
}
