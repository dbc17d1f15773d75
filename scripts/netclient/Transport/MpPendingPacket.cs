// The frame being assembled by the packet reader.
using Mpx.Core;
using Mpx.Util;

namespace Mpx.Transport
{
    public class MpPendingPacket
    {
        readonly PacketHeader header;

        public MpPendingPacket(PacketHeader header)
        {
            this.header = header;
            Buffer = new ByteArray();
            Buffer.Compressed = header.Compressed;
        }

        public PacketHeader Header { get { return header; } }
        public ByteArray Buffer { get; set; }
    }
}
