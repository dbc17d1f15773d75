// Asks the server for the buddy list.
using System.Collections.Generic;
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpInitBuddyListRequest : MpRequestBase
    {
        public const string BlistKey = MpProtocolTable.BuddyListKey;
        public const string BuddyStatesKey = MpProtocolTable.BuddyStateKey;
        public const string MyVarsKey = MpProtocolTable.MaxVariablesKey;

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
