// Searches users with a match expression, in a room, in a group or everywhere.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities;
using Mpx.Entities.Match;

namespace Mpx.Requests
{
    public class MpFindUsersRequest : MpRequestBase
    {
        public const string ExpressionKey = MpProtocolTable.ExpressionKey;
        public const string GroupKey = MpProtocolTable.GroupKey;
        public const string RoomKey = MpProtocolTable.RoomKey;
        public const string LimitKey = MpProtocolTable.LimitKey;
        public const string FilteredUsersKey = MpProtocolTable.FindUsersListKey;

        readonly MpMatchExpression matchExpression;
        readonly object target;
        readonly int limit;

        MpFindUsersRequest(MpMatchExpression expr, object target, int limit) : base(MpRequestType.FindUsers)
        {
            matchExpression = expr;
            this.target = target;
            this.limit = limit;
        }

        public MpFindUsersRequest(MpMatchExpression expr) : this(expr, (object)null, 0) { }
        public MpFindUsersRequest(MpMatchExpression expr, Room target) : this(expr, target, 0) { }
        public MpFindUsersRequest(MpMatchExpression expr, Room target, int limit) : this(expr, (object)target, limit) { }
        public MpFindUsersRequest(MpMatchExpression expr, string target) : this(expr, target, 0) { }
        public MpFindUsersRequest(MpMatchExpression expr, string target, int limit) : this(expr, (object)target, limit) { }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (matchExpression == null)
                errors.Add(MpSearchTexts.MissingExpression);
            Check("FindUsers request error", errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutMpArray(ExpressionKey, matchExpression.ToMpArray());
            if (target != null)
            {
                if (target is Room)
                    parameters.PutInt(RoomKey, ((Room)target).Id);
                else if (target is string)
                    parameters.PutUtfString(GroupKey, (string)target);
                else
                    client.Logger.Warn("Unsupported target type for FindUsersRequest:", target.ToString());
            }
            if (limit > 0)
                parameters.PutShort(LimitKey, (short)limit);
        }
    }
}
