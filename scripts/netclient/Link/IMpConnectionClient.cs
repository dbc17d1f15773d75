// What the codec and the controllers use of the connection client.
using Mpx.Logging;

namespace Mpx.Link
{
    public interface IMpConnectionClient
    {
        bool Debug { get; }
        MpLogger Logger { get; }
        IMpClient Client { get; }
        int ReconnectionSeconds { get; set; }
        long NextUdpPacketId();
        IController GetController(int id);
    }
}
