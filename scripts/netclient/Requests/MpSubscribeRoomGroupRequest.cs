// Starts following the rooms of a group.
using System.Collections.Generic;
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpSubscribeRoomGroupRequest : MpRequestBase
    {
        public const string GroupIdKey = MpProtocolTable.GroupKey;
        public const string RoomListKey = MpProtocolTable.ListKey;

        readonly string groupId;

        public MpSubscribeRoomGroupRequest(string groupId) : base(MpRequestType.SubscribeRoomGroup) { this.groupId = groupId; }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (IsEmpty(groupId))
                errors.Add(MpRoomAdminTexts.GroupMissing);
            Check("SubscribeGroup request Error", errors);
        }

        public override void Execute(MpClient client) { parameters.PutUtfString(GroupIdKey, groupId); }
    }
}
