// Messages to transport objects and back.
using Mpx.Util;

namespace Mpx.Link
{
    public interface IMpProtocolCodec
    {
        IMpIOHandler IOHandler { get; set; }
        void OnPacketRead(object packet);
        void OnPacketRead(ByteArray packet);
        void OnPacketWrite(IMessage message);
    }
}
