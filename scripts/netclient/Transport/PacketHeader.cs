// The one-byte frame header: binary, encrypted, compressed, tunnelled, big-sized.
namespace Mpx.Core
{
    public class PacketHeader
    {
        public const int BinaryBit = 0x80;      // always set by the writer
        public const int EncryptedBit = 0x40;   // copied from the message, no cipher applied
        public const int CompressedBit = 0x20;  // zlib payload
        public const int TunnelledBit = 0x10;   // frame travels through the HTTP tunnel
        public const int BigSizedBit = 0x08;    // 4-byte length field

        public PacketHeader(bool encrypted, bool compressed, bool tunnelled, bool bigSized)
        {
            ExpectedLength = -1;
            Binary = true;
            Encrypted = encrypted;
            Compressed = compressed;
            Tunnelled = tunnelled;
            BigSized = bigSized;
        }

        public int ExpectedLength { get; set; }
        public bool Binary { get; set; }
        public bool Compressed { get; set; }
        public bool Encrypted { get; set; }
        public bool Tunnelled { get; set; }
        public bool BigSized { get; set; }

        public static PacketHeader FromBinary(int headerByte)
        {
            return new PacketHeader((headerByte & EncryptedBit) != 0, (headerByte & CompressedBit) != 0,
                (headerByte & TunnelledBit) != 0, (headerByte & BigSizedBit) != 0);
        }

        public byte Encode()
        {
            int b = 0;
            if (Binary) b |= BinaryBit;
            if (Encrypted) b |= EncryptedBit;
            if (Compressed) b |= CompressedBit;
            if (Tunnelled) b |= TunnelledBit;
            if (BigSized) b |= BigSizedBit;
            return (byte)b;
        }

        public override string ToString()
        {
            return "PacketHeader binary: " + Binary + ", compressed: " + Compressed + ", encrypted: " + Encrypted
                + ", tunnelled: " + Tunnelled + ", bigSized: " + BigSized;
        }
    }
}
