// Removes a buddy from the list.
using System.Collections.Generic;
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpRemoveBuddyRequest : MpRequestBase
    {
        public const string BuddyNameKey = MpProtocolTable.BuddyNameKey;

        readonly string buddyName;

        public MpRemoveBuddyRequest(string buddyName) : base(MpRequestType.RemoveBuddy) { this.buddyName = buddyName; }

        public override void Validate(MpClient client)
        {
            var buddies = client.BuddyManager;
            var errors = new List<string>();
            if (!buddies.IsInited)
                errors.Add(MpBuddyTexts.NotInited);
            if (!buddies.GetMyOnlineState())
                errors.Add("Can't remove buddy while off-line");
            if (buddyName == null || !buddies.ContainsBuddy(buddyName))
                errors.Add("Can't remove buddy, it's not in your list: " + buddyName);
            Check(MpBuddyTexts.ValidationMessage, errors);
        }

        public override void Execute(MpClient client) { parameters.PutUtfString(BuddyNameKey, buddyName); }
    }
}
