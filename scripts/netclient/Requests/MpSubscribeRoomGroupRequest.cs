// Starts following the rooms of a group.
using System.Collections.Generic;
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpSubscribeRoomGroupRequest : MpRequestBase
    {
        public const string KEY_GROUP_ID = MpProtocolTable.GroupKey;
        public const string KEY_ROOM_LIST = MpProtocolTable.ListKey;

        readonly string groupId;

        public MpSubscribeRoomGroupRequest(string groupId) : base(MpRequestType.SubscribeRoomGroup) { this.groupId = groupId; }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (IsEmpty(groupId))
                errors.Add(MpRoomAdminTexts.GroupMissing);
            Check("SubscribeGroup request Error", errors);
        }

        public override void Execute(MpClient client) { parameters.PutUtfString(KEY_GROUP_ID, groupId); }
    }
}
