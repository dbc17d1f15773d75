// Leaves a joined room, or lets the server choose when none is given.
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpLeaveRoomRequest : MpRequestBase
    {
        public const string RoomIdKey = MpProtocolTable.RoomKey;

        Room room;

        public MpLeaveRoomRequest(Room room) : base(MpRequestType.LeaveRoom) { this.room = room; }
        public MpLeaveRoomRequest() : this(null) { }

        public void SetRoom(Room room) { this.room = room; }

        public override void Validate(MpClient client)
        {
            if (client.GetJoinedRooms().Count < 1)
                Fail(MpRoomSwitchTexts.ValidationMessage, MpRoomSwitchTexts.NoJoinedRoom);
        }

        public override void Execute(MpClient client)
        {
            if (room != null)
                parameters.PutInt(RoomIdKey, room.Id);
        }
    }
}
