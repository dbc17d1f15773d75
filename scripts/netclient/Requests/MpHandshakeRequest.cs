// The first request of every connection: version, client details and, when
// reconnecting, the previous session token.
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpHandshakeRequest : MpRequestBase
    {
        public const string KEY_API = MpProtocolTable.HandshakeApiVersionKey;
        public const string KEY_CLIENT_TYPE = MpProtocolTable.HandshakeClientDetailsKey;
        public const string KEY_RECONNECTION_TOKEN = MpProtocolTable.HandshakeReconnectionTokenKey;
        public const string KEY_SESSION_TOKEN = MpProtocolTable.SessionTokenKey;
        public const string KEY_COMPRESSION_THRESHOLD = MpProtocolTable.HandshakeCompressionKey;
        public const string KEY_MAX_MESSAGE_SIZE = MpProtocolTable.SizeKey;

        public MpHandshakeRequest(string apiVersion, string reconnectionToken, string clientDetails)
            : base(MpRequestType.Handshake)
        {
            parameters.PutUtfString(KEY_API, apiVersion);
            parameters.PutUtfString(KEY_CLIENT_TYPE, clientDetails);
            parameters.PutBool(MpProtocolTable.HandshakeProtocolFlagKey, true);
            if (reconnectionToken != null)
                parameters.PutUtfString(KEY_RECONNECTION_TOKEN, reconnectionToken);
        }
    }
}
