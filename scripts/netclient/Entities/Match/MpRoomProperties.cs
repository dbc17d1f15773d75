// Room properties that match expressions can test.
using System;

namespace Mpx.Entities.Match
{
    public class MpRoomProperties
    {
        internal const string NotInstantiableText = "This class cannot be instantiated";

        public const string NAME = "${N}";
        public const string GROUP_ID = "${G}";
        public const string MAX_USERS = "${MXU}";
        public const string MAX_SPECTATORS = "${MXS}";
        public const string USER_COUNT = "${UC}";
        public const string SPECTATOR_COUNT = "${SC}";
        public const string IS_GAME = "${ISG}";
        public const string IS_PRIVATE = "${ISP}";
        public const string HAS_FREE_PLAYER_SLOTS = "${HFP}";
        public const string IS_TYPE_MMO = "${IMM}";

        public MpRoomProperties()
        {
            throw new ArgumentException(NotInstantiableText);
        }
    }
}
