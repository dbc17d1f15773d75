// Why a session ended; the server sends codes 0 to 2 for the first three.
namespace Mpx.Core
{
    public static class MpDisconnectionReason
    {
        public const string IDLE = "idle";
        public const string KICK = "kick";
        public const string BAN = "ban";
        public const string MANUAL = "manual";
        public const string UNKNOWN = "unknown";

        static readonly string[] reasonsByCode = { IDLE, KICK, BAN };

        // Any other code is an index error.
        public static string FromCode(int code)
        {
            return reasonsByCode[code];
        }
    }
}
