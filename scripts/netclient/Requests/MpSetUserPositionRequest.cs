// Moves the client's user in an MMO room.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpSetUserPositionRequest : MpRequestBase
    {
        public const string RoomKey = MpProtocolTable.RoomKey;
        public const string Vec3dKey = MpProtocolTable.PositionKey;
        public const string PlusUserListKey = MpProtocolTable.AreaAddedUsersKey;
        public const string MinusUserListKey = MpProtocolTable.AreaRemovedUsersKey;
        public const string PlusItemListKey = MpProtocolTable.AreaAddedItemsKey;
        public const string MinusItemListKey = MpProtocolTable.AreaRemovedItemsKey;

        readonly MpVec3D position;
        Room room;

        public MpSetUserPositionRequest(MpVec3D position, Room room) : base(MpRequestType.SetUserPosition)
        {
            this.position = position;
            this.room = room;
        }

        public MpSetUserPositionRequest(MpVec3D position) : this(position, null) { }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (position == null)
                errors.Add("Position must be a valid Vec3D");
            if (room == null)
                room = client.LastJoinedRoom;
            if (room == null)
                errors.Add("You are not joined in any room");
            if (!(room is MpMmoRoom))
                errors.Add("Selected Room is not an MMORoom");
            Check(MpRoomAdminTexts.UserStateValidationMessage, errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutInt(RoomKey, room.Id);
            if (position.IsFloat)
                parameters.PutFloatArray(Vec3dKey, position.ToFloatArray());
            else
                parameters.PutIntArray(Vec3dKey, position.ToIntArray());
        }
    }
}
