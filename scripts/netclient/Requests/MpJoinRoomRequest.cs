// Joins a room given by id, name or room, with optional password, room to leave and spectator flag.
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpJoinRoomRequest : MpRequestBase
    {
        public const string RoomKey = MpProtocolTable.RoomKey;
        public const string UserListKey = MpProtocolTable.JoinRoomUserListKey;
        public const string RoomNameKey = MpProtocolTable.NameKey;
        public const string RoomIdKey = MpProtocolTable.IdKey;
        public const string PassKey = MpProtocolTable.ParamObjectKey;
        public const string RoomToQuitKey = MpProtocolTable.ListKey;
        public const string AsSpectatorKey = MpProtocolTable.JoinRoomSpectatorKey;

        string roomName;
        string password;
        int roomId = -1;
        int? roomIdToLeave;
        bool asSpectator;

        public MpJoinRoomRequest(object room, string password, int? roomIdToLeave, bool asSpectator)
            : base(MpRequestType.JoinRoom)
        {
            Init(room, password, roomIdToLeave, asSpectator);
        }

        public MpJoinRoomRequest(object room, string password, int? roomIdToLeave) : this(room, password, roomIdToLeave, false) { }
        public MpJoinRoomRequest(object room, string password) : this(room, password, null, false) { }
        public MpJoinRoomRequest(object room) : this(room, null, null, false) { }

        void Init(object room, string password, int? roomIdToLeave, bool asSpectator)
        {
            if (room is string)
                roomName = (string)room;
            else if (room is int)
                roomId = (int)room;
            else if (room is Room)
                roomId = ((Room)room).Id;
            this.password = password;
            this.roomIdToLeave = roomIdToLeave;
            this.asSpectator = asSpectator;
        }

        public override void Validate(MpClient client)
        {
            if (roomId < 0 && roomName == null)
                Fail("JoinRoom request error", "Missing Room id or name, you should provide at least one");
        }

        public override void Execute(MpClient client)
        {
            if (roomId > -1)
                parameters.PutInt(RoomIdKey, roomId);
            else if (roomName != null)
                parameters.PutUtfString(RoomNameKey, roomName);
            if (password != null)
                parameters.PutUtfString(PassKey, password);
            if (roomIdToLeave.HasValue)
                parameters.PutInt(RoomToQuitKey, roomIdToLeave.Value);
            if (asSpectator)
                parameters.PutBool(AsSpectatorKey, true);
        }
    }
}
