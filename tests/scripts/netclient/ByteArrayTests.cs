// The protocol byte buffer: wire vectors, string limits, compression guards,
// and zlib output that Python's zlib inflates.
using System;
using System.Diagnostics;
using System.IO;
using System.Text;
using Mpx.Util;
using NUnit.Framework;

[TestFixture]
public class ByteArrayTests
{
    static string Hex(ByteArray b)
    {
        return BitConverter.ToString(b.Bytes).Replace("-", " ");
    }

    [Test]
    public void NumbersAreBigEndian()
    {
        var cases = new Tuple<Action<ByteArray>, string>[]
        {
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteInt(1), "00 00 00 01"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteShort(-2), "FF FE"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteUShort(65535), "FF FF"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteLong(-1), "FF FF FF FF FF FF FF FF"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteLong(0x0102030405060708), "01 02 03 04 05 06 07 08"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteDouble(1.0), "3F F0 00 00 00 00 00 00"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteFloat(1.0f), "3F 80 00 00"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteUTF("abc"), "00 03 61 62 63"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteUTF(""), "00 00"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteBool(true), "01"),
            Tuple.Create<Action<ByteArray>, string>(b => b.WriteByte(200), "C8"),
        };
        foreach (var c in cases)
        {
            var b = new ByteArray();
            c.Item1(b);
            Assert.AreEqual(c.Item2, Hex(b));
        }
    }

    [Test]
    public void ReadsBackWhatWasWritten()
    {
        var b = new ByteArray();
        b.WriteShort(-2); b.WriteUShort(65000); b.WriteInt(int.MinValue); b.WriteLong(long.MinValue);
        b.WriteFloat(-1.5f); b.WriteDouble(Math.PI); b.WriteUTF("h\u00e9\u4e2d\U0001F600"); b.WriteByte(255);
        Assert.AreEqual(-2, b.ReadShort());
        Assert.AreEqual(65000, b.ReadUShort());
        Assert.AreEqual(int.MinValue, b.ReadInt());
        Assert.AreEqual(long.MinValue, b.ReadLong());
        Assert.AreEqual(-1.5f, b.ReadFloat());
        Assert.AreEqual(Math.PI, b.ReadDouble());
        Assert.AreEqual("h\u00e9\u4e2d\U0001F600", b.ReadUTF());
        Assert.AreEqual(255, b.ReadByte());
        Assert.AreEqual(0, b.BytesAvailable);
    }

    [Test]
    public void SurrogatePairCountsFourBytes()
    {
        var b = new ByteArray();
        b.WriteUTF("\U0001F600");
        Assert.AreEqual("00 04 F0 9F 98 80", Hex(b));
    }

    [Test]
    public void StringLimitIs32768Utf8Bytes()
    {
        var b = new ByteArray();
        b.WriteUTF(new string('x', 32768));
        Assert.AreEqual(32770, b.Length);
        var refused = new ByteArray();
        refused.WriteInt(7);
        Assert.Throws<FormatException>(() => refused.WriteUTF(new string('x', 32769)));
        Assert.Throws<FormatException>(() => refused.WriteUTF(new string('\u00e9', 16385)));
        Assert.AreEqual(4, refused.Length);
    }

    [Test]
    public void BoolReadsTrueOnlyForOne()
    {
        var b = new ByteArray(new byte[] { 2, 1, 0 });
        Assert.IsFalse(b.ReadBool());
        Assert.IsTrue(b.ReadBool());
        Assert.IsFalse(b.ReadBool());
    }

    [Test]
    public void BytesAvailableNeverNegative()
    {
        var b = new ByteArray(new byte[10]);
        foreach (var c in new[] { Tuple.Create(0, 10), Tuple.Create(10, 0), Tuple.Create(12, 0), Tuple.Create(-1, 0) })
        {
            b.Position = c.Item1;
            Assert.AreEqual(c.Item2, b.BytesAvailable, "position " + c.Item1);
        }
    }

    [Test]
    public void ReadingPastTheEndFailsWithoutAllocating()
    {
        var b = new ByteArray(new byte[] { 0x7F, 0xFF });
        Assert.Throws<ArgumentOutOfRangeException>(() => b.ReadInt());
        Assert.AreEqual(0, b.Position);
        Assert.Throws<ArgumentOutOfRangeException>(() => b.ReadUTF());
        b.Position = 2;
        Assert.Throws<IndexOutOfRangeException>(() => b.ReadByte());
        b.Position = 0;
        Assert.Throws<ArgumentOutOfRangeException>(() => b.ReadBytes(int.MaxValue));
        Assert.Throws<ArgumentOutOfRangeException>(() => b.ReadBytes(-1));
    }

    [Test]
    public void WritesAppendAndKeepTheReadPosition()
    {
        var b = new ByteArray();
        b.WriteInt(1); b.WriteInt(2);
        Assert.AreEqual(1, b.ReadInt());
        b.WriteInt(3);
        Assert.AreEqual(4, b.Position);
        Assert.AreEqual(2, b.ReadInt());
        Assert.AreEqual(3, b.ReadInt());
        Assert.AreEqual(12, b.Bytes.Length);
        Assert.AreSame(b.Bytes, b.Bytes);
    }

    [Test]
    public void WriteByteCodeOutsideAByteOverflows()
    {
        var b = new ByteArray();
        Assert.Throws<OverflowException>(() => b.WriteByte(256));
        Assert.Throws<OverflowException>(() => b.WriteByte(-1));
        Assert.AreEqual(0, b.Length);
    }

    [Test]
    public void CompressedBufferRefusesTypedAccess()
    {
        var b = new ByteArray();
        b.WriteUTF("hello hello hello hello");
        b.Compress();
        Assert.IsTrue(b.Compressed);
        Assert.AreEqual(0, b.Position);
        Assert.Throws<InvalidOperationException>(() => b.Compress());
        Assert.Throws<InvalidOperationException>(() => b.ReadInt());
        Assert.Throws<InvalidOperationException>(() => b.ReadByte());
        Assert.Throws<InvalidOperationException>(() => b.WriteInt(1));
        Assert.Throws<InvalidOperationException>(() => b.WriteUTF("x"));
        Assert.DoesNotThrow(() => b.ReadBytes(1));
        b.Position = 5;
        b.Bytes = new byte[] { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
        Assert.IsFalse(b.Compressed);
        Assert.AreEqual(5, b.Position);
        Assert.AreEqual(10, b.Length);
        b.Position = 6;
        Assert.AreEqual(1, b.ReadInt());
    }

    [Test]
    public void CompressRoundTripsAndPythonInflatesIt()
    {
        var rng = new Random(7);
        foreach (int size in new[] { 0, 1, 1000, 100000 })
        {
            var original = new byte[size];
            for (int i = 0; i < size; ++i)
                original[i] = (byte)(rng.Next(4) == 0 ? rng.Next(256) : 'a' + i % 7);
            var b = new ByteArray((byte[])original.Clone());
            b.Position = 3;
            b.Compress();
            Assert.AreEqual(0x78, b.Bytes[0]);
            Assert.AreEqual(0xDA, b.Bytes[1], "level 9 header");
            CollectionAssert.AreEqual(original, PythonInflate(b.Bytes));
            b.Uncompress();
            Assert.IsFalse(b.Compressed);
            Assert.AreEqual(0, b.Position);
            CollectionAssert.AreEqual(original, b.Bytes);
        }
    }

    [Test]
    public void UncompressRefusesCorruptOrOversizedData()
    {
        var b = new ByteArray(new byte[5000]);
        b.Compress();
        byte[] packed = (byte[])b.Bytes.Clone();
        var bounded = new ByteArray((byte[])packed.Clone());
        Assert.Throws<InvalidDataException>(() => bounded.Uncompress(4999));
        CollectionAssert.AreEqual(packed, bounded.Bytes);
        bounded.Uncompress(5000);
        Assert.AreEqual(5000, bounded.Length);

        var badSum = (byte[])packed.Clone();
        badSum[badSum.Length - 1] ^= 1;
        Assert.Throws<InvalidDataException>(() => new ByteArray(badSum).Uncompress());
        Assert.Throws<InvalidDataException>(() => new ByteArray(new byte[] { 1, 2, 3 }).Uncompress());
    }

    [Test]
    public void ReverseOrderCopiesOnLittleEndian()
    {
        var data = new byte[] { 1, 2, 3 };
        var reversed = ByteArray.ReverseOrder(data);
        CollectionAssert.AreEqual(new byte[] { 3, 2, 1 }, reversed);
        CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, data);
    }

    static byte[] PythonInflate(byte[] data)
    {
        var start = new ProcessStartInfo("python3",
            "-c \"import sys,zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))\"")
        {
            UseShellExecute = false, RedirectStandardInput = true, RedirectStandardOutput = true
        };
        using (var p = Process.Start(start))
        {
            var output = new MemoryStream();
            var reader = new System.Threading.Thread(() => p.StandardOutput.BaseStream.CopyTo(output));
            reader.Start();
            p.StandardInput.BaseStream.Write(data, 0, data.Length);
            p.StandardInput.Close();
            reader.Join();
            p.WaitForExit();
            Assert.AreEqual(0, p.ExitCode, "python zlib.decompress failed");
            return output.ToArray();
        }
    }
}
