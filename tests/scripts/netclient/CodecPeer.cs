// The client side of the codec cross-check driven by roundtrip.py: frames of a
// 4-byte big-endian length and a payload on stdin and stdout.
//   echo               decode each payload and send its encoding back
//   generate SEED N    send N seeded random containers (every type code)
//   decode             answer "ok" or "refused: <error>" for each payload
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using Mpx.Entities.Data;
using Mpx.Exceptions;
using Mpx.Util;

namespace NetClientPeer
{
    public class Point : MpSerializableType
    {
        public int X;
        public string Label;
    }

    public static class CodecPeer
    {
        static readonly Stream input = Console.OpenStandardInput();
        static readonly Stream output = Console.OpenStandardOutput();

        static byte[] ReadExactly(int count)
        {
            var data = new byte[count];
            int at = 0;
            while (at < count)
            {
                int n = input.Read(data, at, count - at);
                if (n <= 0)
                    return null;
                at += n;
            }
            return data;
        }

        static byte[] ReadFrame()
        {
            byte[] head = ReadExactly(4);
            if (head == null)
                return null;
            return ReadExactly((head[0] << 24) | (head[1] << 16) | (head[2] << 8) | head[3]);
        }

        static void WriteFrame(byte[] payload, int length)
        {
            output.Write(new[] { (byte)(length >> 24), (byte)(length >> 16), (byte)(length >> 8), (byte)length }, 0, 4);
            output.Write(payload, 0, length);
            output.Flush();
        }

        static void WriteFrame(ByteArray data)
        {
            WriteFrame(data.Bytes, data.Length);
        }

        public static int Main(string[] args)
        {
            MpSerializableTypes.Register(typeof(Point));
            switch (args.Length > 0 ? args[0] : "")
            {
                case "echo":
                    for (byte[] frame; (frame = ReadFrame()) != null;)
                        WriteFrame(MpDataObject.NewFromBinaryData(new ByteArray(frame)).ToBinary());
                    return 0;
                case "generate":
                    return Generate(int.Parse(args[1]), int.Parse(args[2]));
                case "decode":
                    for (byte[] frame; (frame = ReadFrame()) != null;)
                    {
                        byte[] verdict = Encoding.UTF8.GetBytes(Verdict(frame));
                        WriteFrame(verdict, verdict.Length);
                    }
                    return 0;
            }
            Console.Error.WriteLine("usage: CodecPeer echo | generate SEED N | decode");
            return 2;
        }

        // The decoder's named refusals; anything else is reported as unexpected.
        static string Verdict(byte[] frame)
        {
            try
            {
                MpDataObject.NewFromBinaryData(new ByteArray(frame));
                return "ok";
            }
            catch (MpCodecError e) { return "refused: " + e.Message; }
            catch (ArgumentOutOfRangeException e) { return "refused: " + e.Message; }
            catch (IndexOutOfRangeException e) { return "refused: " + e.Message; }
            catch (InvalidCastException e) { return "refused: " + e.Message; }
            catch (KeyNotFoundException e) { return "refused: " + e.Message; }
            catch (ArgumentException e) { return "refused: " + e.Message; }
            catch (Exception e)
            {
                return e.GetType() == typeof(Exception) ? "refused: " + e.Message : "unexpected " + e;
            }
        }

        static int Generate(int seed, int count)
        {
            var rng = new Random(seed);
            for (int i = 0; i < count; ++i)
            {
                MpDataObject obj = RandomObject(rng, 0);
                ByteArray bytes = obj.ToBinary();
                ByteArray again = MpDataObject.NewFromBinaryData(new ByteArray(bytes.Bytes)).ToBinary();
                if (Convert.ToBase64String(again.Bytes) != Convert.ToBase64String(bytes.Bytes))
                {
                    Console.Error.WriteLine("case " + i + ": the client's own round trip differs");
                    return 1;
                }
                WriteFrame(bytes);
            }
            return 0;
        }

        static string RandomText(Random rng)
        {
            var text = new StringBuilder();
            int n = rng.Next(12);
            for (int i = 0; i < n; ++i)
            {
                double pick = rng.NextDouble();
                if (pick < 0.5)
                    text.Append((char)rng.Next(32, 127));
                else if (pick < 0.8)
                    text.Append((char)rng.Next(0xA0, 0xD800));
                else
                    text.Append(char.ConvertFromUtf32(rng.Next(0x10000, 0x110000)));
            }
            return text.ToString();
        }

        static long RandomBits(Random rng)
        {
            var bytes = new byte[8];
            rng.NextBytes(bytes);
            return BitConverter.ToInt64(bytes, 0);
        }

        static float RandomFloat(Random rng)
        {
            float v;
            do v = BitConverter.ToSingle(BitConverter.GetBytes((int)RandomBits(rng)), 0); while (float.IsNaN(v));
            return v;
        }

        static double RandomDouble(Random rng)
        {
            double v;
            do v = BitConverter.Int64BitsToDouble(RandomBits(rng)); while (double.IsNaN(v));
            return v;
        }

        static T[] Fill<T>(Random rng, Func<T> make)
        {
            var a = new T[rng.Next(6)];
            for (int i = 0; i < a.Length; ++i)
                a[i] = make();
            return a;
        }

        static MpDataWrapper RandomValue(Random rng, int depth)
        {
            int code = rng.Next(depth < 4 ? 20 : 17);
            switch ((MpDataType)code)
            {
                case MpDataType.Null: return new MpDataWrapper(code, null);
                case MpDataType.Bool: return new MpDataWrapper(code, rng.Next(2) == 1);
                case MpDataType.Byte: return new MpDataWrapper(code, (byte)rng.Next(256));
                case MpDataType.Short: return new MpDataWrapper(code, (short)rng.Next(-32768, 32768));
                case MpDataType.Int: return new MpDataWrapper(code, (int)RandomBits(rng));
                case MpDataType.Long: return new MpDataWrapper(code, RandomBits(rng));
                case MpDataType.Float: return new MpDataWrapper(code, RandomFloat(rng));
                case MpDataType.Double: return new MpDataWrapper(code, RandomDouble(rng));
                case MpDataType.UtfString: return new MpDataWrapper(code, RandomText(rng));
                case MpDataType.BoolArray: return new MpDataWrapper(code, Fill(rng, () => rng.Next(2) == 1));
                case MpDataType.ByteArray:
                {
                    var bytes = new byte[rng.Next(20)];
                    rng.NextBytes(bytes);
                    return new MpDataWrapper(code, new ByteArray(bytes));
                }
                case MpDataType.ShortArray: return new MpDataWrapper(code, Fill(rng, () => (short)rng.Next(-32768, 32768)));
                case MpDataType.IntArray: return new MpDataWrapper(code, Fill(rng, () => (int)RandomBits(rng)));
                case MpDataType.LongArray: return new MpDataWrapper(code, Fill(rng, () => RandomBits(rng)));
                case MpDataType.FloatArray: return new MpDataWrapper(code, Fill(rng, () => RandomFloat(rng)));
                case MpDataType.DoubleArray: return new MpDataWrapper(code, Fill(rng, () => RandomDouble(rng)));
                case MpDataType.UtfStringArray: return new MpDataWrapper(code, Fill(rng, () => RandomText(rng)));
                case MpDataType.MpArray:
                {
                    var array = new MpDataArray();
                    int n = rng.Next(6);
                    for (int i = 0; i < n; ++i)
                        array.Add(RandomValue(rng, depth + 1));
                    return new MpDataWrapper(code, array);
                }
                case MpDataType.MpObject: return new MpDataWrapper(code, RandomObject(rng, depth + 1));
                default:
                    return new MpDataWrapper(code, new Point { X = (int)RandomBits(rng), Label = rng.Next(5) == 0 ? null : RandomText(rng) });
            }
        }

        static MpDataObject RandomObject(Random rng, int depth)
        {
            var obj = new MpDataObject();
            int n = rng.Next(7);
            for (int i = 0; i < n; ++i)
            {
                string key = RandomText(rng);
                if (key.Length == 0)
                    key = "k";
                if (!obj.ContainsKey(key) && key != MpDataSerializer.ClassMarkerKey && key != MpDataSerializer.ClassFieldsKey)
                    obj.Put(key, RandomValue(rng, depth));
            }
            return obj;
        }
    }
}
