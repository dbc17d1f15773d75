// The out-thread callback that frames and sends one payload.
using Mpx.Core;
using Mpx.Util;

namespace Mpx.Transport
{
    public delegate void MpWriteCallback(PacketHeader header, ByteArray payload, bool udp);
}
