// Events of the connection client.
using System.Collections;
using Mpx.Core;

namespace Mpx.Transport
{
    public class MpConnectionEvent : BaseEvent
    {
        public static readonly string CONNECT = MpProtocolTable.TunnelConnectCommand;
        public static readonly string DISCONNECT = "disconnect";
        public static readonly string RECONNECTION_TRY = "reconnectionTry";
        public static readonly string IO_ERROR = "ioError";
        public static readonly string OTHER_ERROR = "otherError";
        public static readonly string DATA_ERROR = "dataError";

        public static readonly string SuccessKey = "success";
        public static readonly string ReconnectionKey = "isReconnection";
        public static readonly string ReasonKey = "reason";
        public static readonly string MessageKey = "message";

        // The disconnection reason of a loss nobody explained.
        public static readonly string UnknownReason = "unknown";

        public MpConnectionEvent(string type) : base(type) { }
        public MpConnectionEvent(string type, Hashtable parameters) : base(type, parameters) { }
    }
}
