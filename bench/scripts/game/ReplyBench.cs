// A thousand replies of about 4 KB from the finished transfer to the completed
// record, delivered on the calling thread: the zlib body inflated, the JSON read,
// the server-status test, the handler found, the pending record taken, the status
// hook and both callbacks. The anchor inflates the same bodies with DeflateStream,
// parses them with System.Json, looks a delegate up in a dictionary and calls it.
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.IO.Compression;
using System.Json;
using System.Text;

namespace NorvaEngine.Tests
{
    public static class ReplyBench
    {
        public const int Replies = 1000;
        const string Module = "benchmodule";

        public class CountingHandler : ResponseHandlerBase
        {
            public static int Successes;
            public override void OnSuccess(BaseDto record) { Successes++; }
        }

        static AppManager manager;
        static byte[][] bodies;
        static BaseDto[] records;
        static int completed;
        static readonly Dictionary<string, System.Action<JsonValue>> anchorHandlers = new Dictionary<string, System.Action<JsonValue>>();

        static string Body(int i)
        {
            var text = new StringBuilder("{\"st\": \"0\", \"rid\": \"").Append(10000 + i).Append("\", \"items\": [");
            for (int n = 0; text.Length < 4000; n++)
            {
                if (n > 0)
                    text.Append(", ");
                text.AppendFormat(CultureInfo.InvariantCulture,
                    "{{\"id\": {0}, \"name\": \"item {0} \\u00e9\", \"count\": {1}, \"owner\": {{\"uid\": {2}, \"nick\": \"pet_{0}\"}}}}", n,
                    n * 3, 10000 + i);
            }
            return text.Append("]}").ToString();
        }

        static byte[] Zlib(string text)
        {
            byte[] raw = Encoding.UTF8.GetBytes(text);
            var packed = new MemoryStream();
            packed.WriteByte(0x78);
            packed.WriteByte(0x9c);
            using (var deflate = new DeflateStream(packed, CompressionMode.Compress, true))
                deflate.Write(raw, 0, raw.Length);
            uint a = 1, b = 0;
            foreach (byte x in raw)
            {
                a = (a + x) % 65521;
                b = (b + a) % 65521;
            }
            uint adler = (b << 16) | a;
            packed.WriteByte((byte)(adler >> 24));
            packed.WriteByte((byte)(adler >> 16));
            packed.WriteByte((byte)(adler >> 8));
            packed.WriteByte((byte)adler);
            return packed.ToArray();
        }

        public static void Setup()
        {
            manager = new AppManager();
            manager.Init(true);
            AppContext.SetManager(manager);
            manager.Handlers.Register(Module, typeof(CountingHandler));
            bodies = new byte[Replies][];
            for (int i = 0; i < Replies; i++)
                bodies[i] = Zlib(Body(i));
            records = new BaseDto[Replies];
            anchorHandlers[Module] = value => completed++;
        }

        public static int BodyLength() { return bodies[0].Length; }

        // Pending records for the replies, as a post would have left them.
        public static void Prepare()
        {
            for (int i = 0; i < Replies; i++)
            {
                var record = manager.CreateDto<BaseDto>();
                record.ModuleName = Module;
                record.ActionName = "bench";
                record.SetId(10000 + i);
                record.Callback = done => completed++;
                record.Param = record.BuildParams();
                record.Param.Put(GameProtocolTable.RequestIdKey, record.Id);
                manager.Requests.Add(record);
                records[i] = record;
            }
        }

        public static int Game()
        {
            completed = 0;
            HttpChannel channel = manager.Http;
            for (int i = 0; i < Replies; i++)
            {
                channel.OnTransferDone(new DownLoadData { compressed = true, body = bodies[i], param = records[i].Param, statusCode = 200 });
                channel.ProcessResults();
            }
            if (completed != Replies || manager.Requests.PendingCount != 0)
                throw new System.Exception("not every record completed: " + completed);
            return completed;
        }

        public static int Anchor()
        {
            completed = 0;
            for (int i = 0; i < Replies; i++)
            {
                string text;
                using (var inflate = new DeflateStream(new MemoryStream(bodies[i], 2, bodies[i].Length - 6), CompressionMode.Decompress))
                using (var reader = new StreamReader(inflate, Encoding.UTF8))
                    text = reader.ReadToEnd();
                JsonValue reply = JsonValue.Parse(text);
                System.Action<JsonValue> handler;
                if (anchorHandlers.TryGetValue(Module, out handler))
                    handler(reply);
            }
            return completed;
        }
    }
}
