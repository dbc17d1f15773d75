// The packet reader side of the I/O handler, fed by the transports.
using Mpx.Link;
using Mpx.Util;

namespace Mpx.Transport
{
    public interface IMpIOHandlerReader : IMpIOHandler
    {
        IMpProtocolCodec Codec { get; }
        void OnDataRead(ByteArray data);
    }
}
