// Invites users or buddies, with an answer time and optional parameters.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Data;

namespace Mpx.Requests
{
    public class MpInviteUsersRequest : MpRequestBase
    {
        public const int MAX_INVITATIONS_FROM_CLIENT_SIDE = 8;
        public const int MIN_EXPIRY_TIME = 5;
        public const int MAX_EXPIRY_TIME = 300;
        public const string UserKey = MpProtocolTable.UserKey;
        public const string UserIdKey = MpProtocolTable.InvitationUserKey;
        public const string InvitationIdKey = MpProtocolTable.IdKey;
        public const string InvitedUsersKey = MpProtocolTable.InvitedUsersKey;
        public const string TimeKey = MpProtocolTable.MessageTypeKey;
        public const string ParamsKey = MpProtocolTable.ParamObjectKey;

        internal const string ValidationMessage = "InvitationReply request error";
        internal const string ExpiryBetweenText = "SecondsForAnswer value is out of range (";
        internal const string ExpiryAndText = "-";
        internal const string ExpiryClosingText = ")";

        readonly List<object> invitedUsers;
        readonly int secondsForAnswer;
        readonly IMpDataObject invitationParameters;

        public MpInviteUsersRequest(List<object> invitedUsers, int secondsForAnswer, IMpDataObject parameters)
            : base(MpRequestType.InviteUser)
        {
            this.invitedUsers = invitedUsers;
            this.secondsForAnswer = secondsForAnswer;
            invitationParameters = parameters;
        }

        internal static bool ExpiryInRange(int seconds) { return seconds >= MIN_EXPIRY_TIME && seconds <= MAX_EXPIRY_TIME; }

        internal static string ExpiryRangeText(string opening)
        {
            return opening + MIN_EXPIRY_TIME + ExpiryAndText + MAX_EXPIRY_TIME + ExpiryClosingText;
        }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (invitedUsers == null || invitedUsers.Count < 1)
                errors.Add("No invitation(s) to send");
            else if (invitedUsers.Count > MAX_INVITATIONS_FROM_CLIENT_SIDE)
                errors.Add("Too many invitations. Max allowed from client side is: " + MAX_INVITATIONS_FROM_CLIENT_SIDE);
            if (!ExpiryInRange(secondsForAnswer))
                errors.Add(ExpiryRangeText(ExpiryBetweenText));
            Check(ValidationMessage, errors);
        }

        public override void Execute(MpClient client)
        {
            var ids = new List<int>();
            foreach (object item in invitedUsers)
            {
                var user = item as User;
                if (user != null)
                {
                    if (user != client.MySelf)
                        ids.Add(user.Id);
                }
                else if (item is MpBuddy)
                    ids.Add(((MpBuddy)item).Id);
            }
            parameters.PutIntArray(InvitedUsersKey, ids.ToArray());
            parameters.PutShort(TimeKey, (short)secondsForAnswer);
            if (invitationParameters != null)
                parameters.PutMpObject(ParamsKey, invitationParameters);
        }
    }
}
