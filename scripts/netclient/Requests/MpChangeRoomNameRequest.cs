// Renames a room.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpChangeRoomNameRequest : MpRequestBase
    {
        public const string RoomKey = MpProtocolTable.RoomKey;
        public const string NameKey = MpProtocolTable.NameKey;

        readonly Room room;
        readonly string newName;

        public MpChangeRoomNameRequest(Room room, string newName) : base(MpRequestType.ChangeRoomName)
        {
            this.room = room;
            this.newName = newName;
        }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (room == null)
                errors.Add(MpRoomAdminTexts.RoomMissing);
            if (IsEmpty(newName))
                errors.Add("Invalid new room name. It must be a non-null and non-empty string.");
            Check("ChangeRoomName request error", errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutInt(RoomKey, room.Id);
            parameters.PutUtfString(NameKey, newName);
        }
    }
}
