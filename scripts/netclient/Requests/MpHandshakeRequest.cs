// The first request of every connection: version, client details and, when
// reconnecting, the previous session token.
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpHandshakeRequest : MpRequestBase
    {
        public const string ApiKey = MpProtocolTable.HandshakeApiVersionKey;
        public const string ClientTypeKey = MpProtocolTable.HandshakeClientDetailsKey;
        public const string ReconnectionTokenKey = MpProtocolTable.HandshakeReconnectionTokenKey;
        public const string SessionTokenKey = MpProtocolTable.SessionTokenKey;
        public const string CompressionThresholdKey = MpProtocolTable.HandshakeCompressionKey;
        public const string MaxMessageSizeKey = MpProtocolTable.SizeKey;

        public MpHandshakeRequest(string apiVersion, string reconnectionToken, string clientDetails)
            : base(MpRequestType.Handshake)
        {
            parameters.PutUtfString(ApiKey, apiVersion);
            parameters.PutUtfString(ClientTypeKey, clientDetails);
            parameters.PutBool(MpProtocolTable.HandshakeProtocolFlagKey, true);
            if (reconnectionToken != null)
                parameters.PutUtfString(ReconnectionTokenKey, reconnectionToken);
        }
    }
}
