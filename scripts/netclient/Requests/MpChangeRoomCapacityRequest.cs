// Changes a room's user and spectator capacity.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpChangeRoomCapacityRequest : MpRequestBase
    {
        public const string RoomKey = MpProtocolTable.RoomKey;
        public const string UserSizeKey = MpProtocolTable.UserKey;
        public const string SpecSizeKey = MpProtocolTable.SpectatorCapacityKey;

        readonly Room room;
        readonly int newMaxUsers;
        readonly int newMaxSpectators;

        public MpChangeRoomCapacityRequest(Room room, int newMaxUsers, int newMaxSpectators)
            : base(MpRequestType.ChangeRoomCapacity)
        {
            this.room = room;
            this.newMaxUsers = newMaxUsers;
            this.newMaxSpectators = newMaxSpectators;
        }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (room == null)
                errors.Add(MpRoomAdminTexts.RoomMissing);
            Check("ChangeRoomCapacity request error", errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutInt(RoomKey, room.Id);
            parameters.PutInt(UserSizeKey, newMaxUsers);
            parameters.PutInt(SpecSizeKey, newMaxSpectators);
        }
    }
}
