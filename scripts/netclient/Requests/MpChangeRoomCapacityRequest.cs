// Changes a room's user and spectator capacity.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpChangeRoomCapacityRequest : MpRequestBase
    {
        public const string KEY_ROOM = MpProtocolTable.RoomKey;
        public const string KEY_USER_SIZE = MpProtocolTable.UserKey;
        public const string KEY_SPEC_SIZE = MpProtocolTable.SpectatorCapacityKey;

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
            parameters.PutInt(KEY_ROOM, room.Id);
            parameters.PutInt(KEY_USER_SIZE, newMaxUsers);
            parameters.PutInt(KEY_SPEC_SIZE, newMaxSpectators);
        }
    }
}
