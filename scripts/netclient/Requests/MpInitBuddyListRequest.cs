// Asks the server for the buddy list.
using System.Collections.Generic;
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpInitBuddyListRequest : MpRequestBase
    {
        public const string KEY_BLIST = MpProtocolTable.BuddyListKey;
        public const string KEY_BUDDY_STATES = MpProtocolTable.BuddyStateKey;
        public const string KEY_MY_VARS = MpProtocolTable.MaxVariablesKey;

        public MpInitBuddyListRequest() : base(MpRequestType.InitBuddyList) { }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (client.BuddyManager.IsInited)
                errors.Add("Buddy List is already initialized.");
            Check("InitBuddyRequest error", errors);
        }

        public override void Execute(MpClient client) { }
    }
}
