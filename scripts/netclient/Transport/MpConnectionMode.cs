// The two ways the connection client reaches the server.
namespace Mpx.Transport
{
    public static class MpConnectionMode
    {
        public static readonly string SOCKET = "socket";
        public static readonly string HTTP = "http";
    }
}
