// Adds a buddy to the list.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpAddBuddyRequest : MpRequestBase
    {
        public const string BuddyNameKey = MpProtocolTable.BuddyNameKey;

        readonly string buddyName;

        public MpAddBuddyRequest(string buddyName) : base(MpRequestType.AddBuddy) { this.buddyName = buddyName; }

        public override void Validate(MpClient client)
        {
            var buddies = client.BuddyManager;
            var errors = new List<string>();
            if (!buddies.IsInited)
                errors.Add(MpBuddyTexts.NotInited);
            if (IsEmpty(buddyName))
                errors.Add(MpBuddyTexts.InvalidName + buddyName);
            if (!buddies.GetMyOnlineState())
                errors.Add("Can't add buddy while off-line");
            MpBuddy listed = buddyName == null ? null : buddies.GetBuddyByName(buddyName);
            if (listed != null && !listed.ExtraFlag)
                errors.Add("Can't add buddy, it is already in your list: " + buddyName);
            Check(MpBuddyTexts.ValidationMessage, errors);
        }

        public override void Execute(MpClient client) { parameters.PutUtfString(BuddyNameKey, buddyName); }
    }
}
