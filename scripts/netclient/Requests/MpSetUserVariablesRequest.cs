// Sets variables of the client's own user.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities.Data;
using Mpx.Entities.Variables;

namespace Mpx.Requests
{
    public class MpSetUserVariablesRequest : MpRequestBase
    {
        public const string UserKey = MpProtocolTable.UserKey;
        public const string VarListKey = MpProtocolTable.VariableListKey;

        readonly List<MpUserVariable> userVariables;

        public MpSetUserVariablesRequest(List<MpUserVariable> userVariables) : base(MpRequestType.SetUserVariables)
        {
            this.userVariables = userVariables;
        }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (userVariables == null || userVariables.Count == 0)
                errors.Add(MpRoomAdminTexts.NoVariables);
            Check(MpRoomAdminTexts.UserStateValidationMessage, errors);
        }

        public override void Execute(MpClient client)
        {
            var vars = MpDataArray.NewInstance();
            foreach (MpUserVariable variable in userVariables)
                vars.AddMpArray(variable.ToMpArray());
            parameters.PutMpArray(VarListKey, vars);
        }
    }
}
