// Goes online or offline in the buddy sense; the local state changes first.
using System.Collections.Generic;
using Mpx.Core;

namespace Mpx.Requests
{
    public class MpGoOnlineRequest : MpRequestBase
    {
        public const string OnlineKey = MpProtocolTable.BuddyOnlineStateKey;
        public const string BuddyNameKey = MpProtocolTable.BuddyNameKey;
        public const string BuddyIdKey = MpProtocolTable.BuddyIdKey;

        readonly bool online;

        public MpGoOnlineRequest(bool online) : base(MpRequestType.GoOnline) { this.online = online; }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (!client.BuddyManager.IsInited)
                errors.Add(MpBuddyTexts.NotInited);
            Check("GoOnline request error", errors);
        }

        public override void Execute(MpClient client)
        {
            client.BuddyManager.SetMyOnlineState(online);
            parameters.PutBool(OnlineKey, online);
        }
    }
}
