// The texts and numbers of the protocol that client and server must share:
// transport keys, class-object keys, tunnel commands and limits. The test peers
// read this file too, so every entry stays a one-line constant.
namespace Mpx.Core
{
    public static class MpProtocolTable
    {
        // Transport object of every frame payload.
        public const string ControllerIdKey = "c";
        public const string ActionIdKey = "a";
        public const string UserIdKey = "u";
        public const string PacketIdKey = "i";
        public const string ParametersKey = "p";

        // Extension answers: the room the answer comes from.
        public const string ExtensionRoomKey = "r";

        // Class-object form.
        public const string ClassMarkerKey = "$C";
        public const string ClassFieldsKey = "$F";
        public const string FieldNameKey = "N";
        public const string FieldValueKey = "V";

        // Request keys whose values are never logged in the clear.
        public const string SessionTokenKey = "tk";
        public const string LoginPasswordKey = "pw";
        public const string LoginParamsKey = "lp";
        public const string MaskedValue = "********";

        // HTTP tunnel: commands, null marker, request parameter and path.
        public const string TunnelConnectCommand = "connect";
        public const string TunnelPollCommand = "poll";
        public const string TunnelDataCommand = "data";
        public const string TunnelErrorCommand = "error";
        public const string TunnelNullMarker = "null";
        public const string TunnelParameterName = "mpHttp";
        public const string TunnelPath = "/mp/tunnel";

        // UDP channel: the key of the initialisation request and its answer.
        public const string UdpHandshakeKey = "h";

        // Ports used when none is given.
        public const int DefaultTcpPort = 9339;
        public const int DefaultTunnelPort = 8080;

        // Controllers.
        public const int SystemControllerId = 0;
        public const int ExtensionControllerId = 1;

        // Deepest container nesting the decoder accepts.
        public const int MaxNestingDepth = 100;

        public static readonly string[] SensitiveKeys = { SessionTokenKey, LoginPasswordKey, LoginParamsKey };
    }
}
