// Answers an invitation.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Entities.Invitation;

namespace Mpx.Requests
{
    public class MpInvitationReplyRequest : MpRequestBase
    {
        public const string InvitationIdKey = MpProtocolTable.IdKey;
        public const string InvitationReplyKey = MpProtocolTable.RoomKey;
        public const string InvitationParamsKey = MpProtocolTable.ParamObjectKey;

        readonly MpInvitation invitation;
        readonly MpInvitationReply reply;
        readonly IMpDataObject replyParameters;

        public MpInvitationReplyRequest(MpInvitation invitation, MpInvitationReply reply, IMpDataObject parameters)
            : base(MpRequestType.InvitationReply)
        {
            this.invitation = invitation;
            this.reply = reply;
            replyParameters = parameters;
        }

        public MpInvitationReplyRequest(MpInvitation invitation, MpInvitationReply reply) : this(invitation, reply, null) { }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (invitation == null)
                errors.Add("Missing invitation object");
            Check(MpInviteUsersRequest.ValidationMessage, errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutInt(InvitationIdKey, invitation.Id);
            parameters.PutByte(InvitationReplyKey, (byte)reply);
            if (replyParameters != null)
                parameters.PutMpObject(InvitationParamsKey, replyParameters);
        }
    }
}
