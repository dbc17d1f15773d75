// User properties that match expressions can test.
using System;

namespace Mpx.Entities.Match
{
    public class MpUserProperties
    {
        public const string NAME = MpRoomProperties.NAME;
        public const string IS_PRIVATE = MpRoomProperties.IS_PRIVATE;
        public const string IS_NPC = "${ISN}";
        public const string PRIVILEGE_ID = "${PRID}";
        public const string IS_PLAYER = "${ISPL}";
        public const string IS_SPECTATOR = "${ISS}";

        public MpUserProperties()
        {
            throw new ArgumentException(MpRoomProperties.NotInstantiableText);
        }
    }
}
