// Turns the client's user from spectator into player in a joined room.
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpSpectatorToPlayerRequest : MpRequestBase
    {
        public const string RoomIdKey = MpProtocolTable.RoomKey;
        public const string UserIdKey = MpProtocolTable.UserKey;
        public const string PlayerIdKey = MpProtocolTable.ParamObjectKey;

        Room room;

        public MpSpectatorToPlayerRequest(Room targetRoom) : base(MpRequestType.SpectatorToPlayer) { room = targetRoom; }
        public MpSpectatorToPlayerRequest() : this(null) { }

        public void SetRoom(Room targetRoom) { room = targetRoom; }

        public override void Validate(MpClient client)
        {
            if (client.GetJoinedRooms().Count < 1)
                Fail(MpRoomSwitchTexts.ValidationMessage, MpRoomSwitchTexts.NoJoinedRoom);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutInt(RoomIdKey, (room ?? client.LastJoinedRoom).Id);
        }
    }
}
