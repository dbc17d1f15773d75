// States of the TCP socket layer.
namespace Mpx.Transport
{
    public enum MpTcpSocketState
    {
        Disconnected = 0,
        Connecting = 1,
        Connected = 2
    }
}
