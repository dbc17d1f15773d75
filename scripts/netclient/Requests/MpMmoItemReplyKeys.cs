// The keys of the MMO item variables message.
using Mpx.Core;

namespace Mpx.Requests
{
    public static class MpMmoItemReplyKeys
    {
        public const string RoomIdKey = MpProtocolTable.RoomKey;
        public const string ItemIdKey = MpProtocolTable.IdKey;
        public const string VarListKey = MpProtocolTable.PositionKey;
    }
}
