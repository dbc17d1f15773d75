// Blocks or unblocks a listed buddy.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;

namespace Mpx.Requests
{
    public class MpBlockBuddyRequest : MpRequestBase
    {
        public const string BuddyNameKey = MpProtocolTable.BuddyNameKey;
        public const string BuddyBlockStateKey = MpProtocolTable.BuddyStateKey;

        readonly string buddyName;
        readonly bool blocked;

        public MpBlockBuddyRequest(string buddyName, bool blocked) : base(MpRequestType.BlockBuddy)
        {
            this.buddyName = buddyName;
            this.blocked = blocked;
        }

        public override void Validate(MpClient client)
        {
            var buddies = client.BuddyManager;
            var errors = new List<string>();
            if (!buddies.IsInited)
                errors.Add(MpBuddyTexts.NotInited);
            if (IsEmpty(buddyName))
                errors.Add(MpBuddyTexts.InvalidName + buddyName);
            if (!buddies.GetMyOnlineState())
                errors.Add("Can't block buddy while off-line");
            MpBuddy buddy = buddyName == null ? null : buddies.GetBuddyByName(buddyName);
            if (buddy == null)
                errors.Add("Can't block buddy, it's not in your list: " + buddyName);
            else if (buddy.IsFlagged == blocked)
                errors.Add("BuddyBlock flag is already in the requested state: " + blocked + ", for buddy: " + buddyName);
            Check(MpBuddyTexts.ValidationMessage, errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutUtfString(BuddyNameKey, buddyName);
            parameters.PutBool(BuddyBlockStateKey, blocked);
        }
    }
}
