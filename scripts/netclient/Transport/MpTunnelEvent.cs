// Events of the HTTP tunnel client.
using System.Collections;
using Mpx.Core;

namespace Mpx.Transport
{
    public class MpTunnelEvent : BaseEvent
    {
        public static readonly string CONNECT = "tunnelConnect";
        public static readonly string DISCONNECT = "tunnelDisconnect";
        public static readonly string DATA = "tunnelData";
        public static readonly string IO_ERROR = "tunnelIoError";
        public static readonly string OTHER_ERROR = "tunnelOtherError";

        public static readonly string DataKey = MpThreadManager.DataKey;
        public static readonly string MessageKey = MpConnectionEvent.MessageKey;

        public MpTunnelEvent(string type) : base(type) { }
        public MpTunnelEvent(string type, Hashtable parameters) : base(type, parameters) { }
    }
}
