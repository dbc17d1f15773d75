// What the codec, the controllers and the logger use of the client facade.
using Mpx.Core;
using Mpx.Logging;

namespace Mpx.Link
{
    public interface IMpClient : IMpLogOwner
    {
        bool Debug { get; }
        MpLogger Logger { get; }
        // The logged-in user's id, or -1 while there is none.
        int MySelfId { get; }
        // The configuration's tunnel polling rate in milliseconds, or -1 without a configuration.
        int TunnelPollingRate { get; }
    }
}
