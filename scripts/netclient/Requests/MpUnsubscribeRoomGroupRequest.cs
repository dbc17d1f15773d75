// Stops following the rooms of a group.
using System.Collections.Generic;
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpUnsubscribeRoomGroupRequest : MpRequestBase
    {
        public const string GroupIdKey = MpProtocolTable.GroupKey;

        readonly string groupId;

        public MpUnsubscribeRoomGroupRequest(string groupId) : base(MpRequestType.UnsubscribeRoomGroup) { this.groupId = groupId; }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (IsEmpty(groupId))
                errors.Add(MpRoomAdminTexts.GroupMissing);
            Check("UnsubscribeGroup request Error", errors);
        }

        public override void Execute(MpClient client) { parameters.PutUtfString(GroupIdKey, groupId); }
    }
}
