// Joins a room given by id, name or room, with optional password, room to leave and spectator flag.
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpJoinRoomRequest : MpRequestBase
    {
        public const string KEY_ROOM = MpProtocolTable.RoomKey;
        public const string KEY_USER_LIST = MpProtocolTable.JoinRoomUserListKey;
        public const string KEY_ROOM_NAME = MpProtocolTable.NameKey;
        public const string KEY_ROOM_ID = MpProtocolTable.IdKey;
        public const string KEY_PASS = MpProtocolTable.ParamObjectKey;
        public const string KEY_ROOM_TO_QUIT = MpProtocolTable.ListKey;
        public const string KEY_AS_SPECTATOR = MpProtocolTable.JoinRoomSpectatorKey;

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
                parameters.PutInt(KEY_ROOM_ID, roomId);
            else if (roomName != null)
                parameters.PutUtfString(KEY_ROOM_NAME, roomName);
            if (password != null)
                parameters.PutUtfString(KEY_PASS, password);
            if (roomIdToLeave.HasValue)
                parameters.PutInt(KEY_ROOM_TO_QUIT, roomIdToLeave.Value);
            if (asSpectator)
                parameters.PutBool(KEY_AS_SPECTATOR, true);
        }
    }
}
