// The big-endian byte buffer of the multiplayer protocol, with zlib (RFC 1950)
// compression of the whole content.
using System;
using System.IO;
using System.IO.Compression;
using System.Runtime.InteropServices;
using System.Text;

namespace Mpx.Util
{
    public class ByteArray
    {
        public const int MaxUtfBytes = 32768;

        const string AlreadyCompressedText = "ByteArray: the buffer is already compressed";
        const string WriteRefusedText = "ByteArray: typed write refused, the buffer is compressed";
        const string ReadRefusedText = "ByteArray: typed read refused, the buffer is compressed";
        const string StringTooLongText = "ByteArray: string longer than 32768 UTF-8 bytes";

        static readonly UTF8Encoding Utf8 = new UTF8Encoding(false, false);

        // Content is buffer[0..length); the spare capacity lets appends stay amortised.
        byte[] buffer;
        int length;
        int position;
        bool compressed;

        public ByteArray()
        {
            buffer = new byte[0];
        }

        public ByteArray(byte[] data)
        {
            buffer = data ?? throw new ArgumentNullException("data");
            length = data.Length;
        }

        // The content array itself: the buffer is trimmed to its length once and adopted.
        public byte[] Bytes
        {
            get
            {
                if (buffer.Length != length)
                {
                    var exact = new byte[length];
                    Buffer.BlockCopy(buffer, 0, exact, 0, length);
                    buffer = exact;
                }
                return buffer;
            }
            set
            {
                buffer = value ?? throw new ArgumentNullException("value");
                length = value.Length;
                compressed = false;
            }
        }

        public int Length { get { return length; } }
        public int Position { get { return position; } set { position = value; } }
        public bool Compressed { get { return compressed; } set { compressed = value; } }

        public int BytesAvailable
        {
            get
            {
                int available = length - position;
                return available < 0 || available > length ? 0 : available;
            }
        }

        // Reserves count bytes at the end and returns their offset; the buffer may move,
        // so callers take the offset before touching the array.
        int Grow(int count)
        {
            int at = length;
            int needed = checked(length + count);
            if (needed > buffer.Length)
            {
                int capacity = Math.Max(needed, Math.Max(16, buffer.Length * 2));
                var grown = new byte[capacity];
                Buffer.BlockCopy(buffer, 0, grown, 0, length);
                buffer = grown;
            }
            length = needed;
            return at;
        }

        // Drops what was appended after the given length (the encoder's undo of a failed value).
        internal void TruncateTo(int newLength)
        {
            if (newLength >= 0 && newLength < length)
                length = newLength;
        }

        public void WriteByte(byte value)
        {
            int at = Grow(1);
            buffer[at] = value;
        }

        public void WriteByte(int code)
        {
            WriteByte(checked((byte)code));
        }

        public void WriteBytes(byte[] data)
        {
            WriteBytes(data, 0, data.Length);
        }

        public void WriteBytes(byte[] data, int offset, int count)
        {
            if (offset < 0 || count < 0 || offset > data.Length - count)
                throw new ArgumentOutOfRangeException("count");
            int at = Grow(count);
            Buffer.BlockCopy(data, offset, buffer, at, count);
        }

        void CheckWrite()
        {
            if (compressed)
                throw new InvalidOperationException(WriteRefusedText);
        }

        void CheckRead()
        {
            if (compressed)
                throw new InvalidOperationException(ReadRefusedText);
        }

        public void WriteBool(bool value)
        {
            CheckWrite();
            WriteByte((byte)(value ? 1 : 0));
        }

        public void WriteShort(short value)
        {
            CheckWrite();
            int at = Grow(2);
            buffer[at] = (byte)(value >> 8);
            buffer[at + 1] = (byte)value;
        }

        public void WriteUShort(ushort value)
        {
            WriteShort(unchecked((short)value));
        }

        public void WriteInt(int value)
        {
            CheckWrite();
            int at = Grow(4);
            buffer[at] = (byte)(value >> 24);
            buffer[at + 1] = (byte)(value >> 16);
            buffer[at + 2] = (byte)(value >> 8);
            buffer[at + 3] = (byte)value;
        }

        public void WriteLong(long value)
        {
            CheckWrite();
            int at = Grow(8);
            for (int i = 7; i >= 0; --i)
            {
                buffer[at + i] = (byte)value;
                value >>= 8;
            }
        }

        public void WriteFloat(float value)
        {
            WriteInt(BitConverter.SingleToInt32Bits(value));
        }

        public void WriteDouble(double value)
        {
            WriteLong(BitConverter.DoubleToInt64Bits(value));
        }

        public void WriteUTF(string value)
        {
            CheckWrite();
            int count = Utf8.GetByteCount(value);
            if (count > MaxUtfBytes)
                throw new FormatException(StringTooLongText);
            WriteUShort((ushort)count);
            int at = Grow(count);
            Utf8.GetBytes(value, 0, value.Length, buffer, at);
        }

        // Offset of the next count bytes, which must all lie within the content.
        int Take(int count)
        {
            if (count < 0 || position < 0 || count > length - position)
                throw new ArgumentOutOfRangeException("count", "ByteArray: read past the end");
            int at = position;
            position += count;
            return at;
        }

        public byte ReadByte()
        {
            CheckRead();
            if (position < 0 || position >= length)
                throw new IndexOutOfRangeException("ByteArray: read past the end");
            return buffer[position++];
        }

        public byte[] ReadBytes(int count)
        {
            int at = Take(count);
            var data = new byte[count];
            Buffer.BlockCopy(buffer, at, data, 0, count);
            return data;
        }

        public bool ReadBool()
        {
            return ReadByte() == 1;
        }

        public short ReadShort()
        {
            CheckRead();
            int at = Take(2);
            return (short)((buffer[at] << 8) | buffer[at + 1]);
        }

        public ushort ReadUShort()
        {
            return unchecked((ushort)ReadShort());
        }

        public int ReadInt()
        {
            CheckRead();
            int at = Take(4);
            return (buffer[at] << 24) | (buffer[at + 1] << 16) | (buffer[at + 2] << 8) | buffer[at + 3];
        }

        public long ReadLong()
        {
            CheckRead();
            int at = Take(8);
            long value = 0;
            for (int i = 0; i < 8; ++i)
                value = (value << 8) | buffer[at + i];
            return value;
        }

        public float ReadFloat()
        {
            return BitConverter.Int32BitsToSingle(ReadInt());
        }

        public double ReadDouble()
        {
            return BitConverter.Int64BitsToDouble(ReadLong());
        }

        public string ReadUTF()
        {
            int count = ReadUShort();
            int at = Take(count);
            return Utf8.GetString(buffer, at, count);
        }

        public static byte[] ReverseOrder(byte[] data)
        {
            if (!BitConverter.IsLittleEndian)
                return data;
            var reversed = (byte[])data.Clone();
            Array.Reverse(reversed);
            return reversed;
        }

        [DllImport("libz.so.1")]
        static extern int compress2(byte[] dest, ref UIntPtr destLen, byte[] source, UIntPtr sourceLen, int level);

        [DllImport("libz.so.1")]
        static extern UIntPtr compressBound(UIntPtr sourceLen);

        public void Compress()
        {
            if (compressed)
                throw new InvalidOperationException(AlreadyCompressedText);
            byte[] source = Bytes;
            var size = compressBound((UIntPtr)source.Length);
            var dest = new byte[(int)size];
            int rc = compress2(dest, ref size, source, (UIntPtr)source.Length, 9);
            if (rc != 0)
                throw new InvalidOperationException("ByteArray: zlib compress failed (" + rc + ")");
            buffer = dest;
            length = (int)size;
            position = 0;
            compressed = true;
        }

        public void Uncompress()
        {
            Uncompress(int.MaxValue);
        }

        // Inflates the whole content; output beyond maxBytes, a bad zlib header or a
        // wrong Adler-32 fails with InvalidDataException and leaves the buffer as it was.
        public void Uncompress(int maxBytes)
        {
            if (length < 6 || (buffer[0] & 0x0F) != 8 || (buffer[0] >> 4) > 7
                || ((buffer[0] << 8) | buffer[1]) % 31 != 0 || (buffer[1] & 0x20) != 0)
                throw new InvalidDataException("ByteArray: not a zlib stream");
            var output = new MemoryStream();
            using (var inflater = new DeflateStream(new MemoryStream(buffer, 2, length - 6), CompressionMode.Decompress))
            {
                var chunk = new byte[16384];
                int n;
                while ((n = inflater.Read(chunk, 0, chunk.Length)) > 0)
                {
                    if (output.Length + n > maxBytes)
                        throw new InvalidDataException("ByteArray: inflated data larger than " + maxBytes + " bytes");
                    output.Write(chunk, 0, n);
                }
            }
            byte[] inflated = output.ToArray();
            uint expected = (uint)((buffer[length - 4] << 24) | (buffer[length - 3] << 16) | (buffer[length - 2] << 8) | buffer[length - 1]);
            if (Adler32(inflated) != expected)
                throw new InvalidDataException("ByteArray: zlib checksum mismatch");
            buffer = inflated;
            length = inflated.Length;
            position = 0;
            compressed = false;
        }

        static uint Adler32(byte[] data)
        {
            uint a = 1, b = 0;
            int i = 0;
            while (i < data.Length)
            {
                int end = Math.Min(data.Length, i + 5552);
                for (; i < end; ++i)
                {
                    a += data[i];
                    b += a;
                }
                a %= 65521;
                b %= 65521;
            }
            return (b << 16) | a;
        }

        public override string ToString()
        {
            return "ByteArray, length " + length;
        }
    }
}
