// Turns the client's user from player into spectator in a joined room.
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpPlayerToSpectatorRequest : MpRequestBase
    {
        public const string RoomIdKey = MpProtocolTable.RoomKey;
        public const string UserIdKey = MpProtocolTable.UserKey;

        Room room;

        public MpPlayerToSpectatorRequest(Room targetRoom) : base(MpRequestType.PlayerToSpectator) { room = targetRoom; }
        public MpPlayerToSpectatorRequest() : this(null) { }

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
