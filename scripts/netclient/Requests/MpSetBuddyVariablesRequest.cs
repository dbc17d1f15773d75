// Sets the client's own buddy variables.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Entities.Variables;

namespace Mpx.Requests
{
    public class MpSetBuddyVariablesRequest : MpRequestBase
    {
        public const string BuddyNameKey = MpProtocolTable.BuddyNameKey;
        public const string BuddyVarsKey = MpProtocolTable.BuddyVariablesKey;

        readonly List<MpBuddyVariable> buddyVariables;

        public MpSetBuddyVariablesRequest(List<MpBuddyVariable> buddyVariables) : base(MpRequestType.SetBuddyVariables)
        {
            this.buddyVariables = buddyVariables;
        }

        public override void Validate(MpClient client)
        {
            var buddies = client.BuddyManager;
            var errors = new List<string>();
            if (!buddies.IsInited)
                errors.Add(MpBuddyTexts.NotInited);
            if (!buddies.GetMyOnlineState())
                errors.Add("Can't set buddy variables while off-line");
            if (buddyVariables == null || buddyVariables.Count == 0)
                errors.Add(MpRoomAdminTexts.NoVariables);
            Check("SetBuddyVariables request error", errors);
        }

        public override void Execute(MpClient client)
        {
            var vars = MpDataArray.NewInstance();
            foreach (MpBuddyVariable variable in buddyVariables)
                vars.AddMpArray(variable.ToMpArray());
            parameters.PutMpArray(BuddyVarsKey, vars);
        }
    }
}
