// Transitions of the TCP socket layer.
namespace Mpx.Transport
{
    public enum MpTcpSocketTransition
    {
        StartConnect = 0,
        ConnectionSuccess = 1,
        ConnectionFailure = 2,
        Disconnect = 3
    }
}
