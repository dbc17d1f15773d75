// Turns the client's user from spectator into player in a joined room.
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpSpectatorToPlayerRequest : MpRequestBase
    {
        public const string KEY_ROOM_ID = MpProtocolTable.RoomKey;
        public const string KEY_USER_ID = MpProtocolTable.UserKey;
        public const string KEY_PLAYER_ID = MpProtocolTable.ParamObjectKey;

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
            parameters.PutInt(KEY_ROOM_ID, (room ?? client.LastJoinedRoom).Id);
        }
    }
}
