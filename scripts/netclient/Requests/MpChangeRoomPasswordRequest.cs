// Changes a room's password; the empty text removes it.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpChangeRoomPasswordRequest : MpRequestBase
    {
        public const string RoomKey = MpProtocolTable.RoomKey;
        public const string PassKey = MpProtocolTable.ParamObjectKey;

        readonly Room room;
        readonly string newPassword;

        public MpChangeRoomPasswordRequest(Room room, string newPassword) : base(MpRequestType.ChangeRoomPassword)
        {
            this.room = room;
            this.newPassword = newPassword;
        }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (room == null)
                errors.Add(MpRoomAdminTexts.RoomMissing);
            if (newPassword == null)
                errors.Add("Invalid new room password. It must be a non-null string.");
            Check("ChangeRoomPassword request error", errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutInt(RoomKey, room.Id);
            parameters.PutUtfString(PassKey, newPassword);
        }
    }
}
