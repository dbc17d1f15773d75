// The keys of the MMO item variables message.
using Mpx.Core;

namespace Mpx.Requests
{
    public static class MpMmoItemReplyKeys
    {
        public const string KEY_ROOM_ID = MpProtocolTable.RoomKey;
        public const string KEY_ITEM_ID = MpProtocolTable.IdKey;
        public const string KEY_VAR_LIST = MpProtocolTable.PositionKey;
    }
}
