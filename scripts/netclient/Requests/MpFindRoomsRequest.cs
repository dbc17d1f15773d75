// Searches rooms with a match expression.
using System.Collections.Generic;
using Mpx.Core;
using Mpx.Entities.Match;

namespace Mpx.Requests
{
    public class MpFindRoomsRequest : MpRequestBase
    {
        public const string ExpressionKey = MpProtocolTable.ExpressionKey;
        public const string GroupKey = MpProtocolTable.GroupKey;
        public const string LimitKey = MpProtocolTable.LimitKey;
        public const string FilteredRoomsKey = MpProtocolTable.FindRoomsListKey;

        readonly MpMatchExpression matchExpression;
        readonly string groupId;
        readonly int limit;

        public MpFindRoomsRequest(MpMatchExpression expr, string groupId, int limit) : base(MpRequestType.FindRooms)
        {
            matchExpression = expr;
            this.groupId = groupId;
            this.limit = limit;
        }

        public MpFindRoomsRequest(MpMatchExpression expr) : this(expr, null, 0) { }
        public MpFindRoomsRequest(MpMatchExpression expr, string groupId) : this(expr, groupId, 0) { }

        public override void Validate(MpClient client)
        {
            var errors = new List<string>();
            if (matchExpression == null)
                errors.Add(MpSearchTexts.MissingExpression);
            Check("FindRooms request error", errors);
        }

        public override void Execute(MpClient client)
        {
            parameters.PutMpArray(ExpressionKey, matchExpression.ToMpArray());
            if (groupId != null)
                parameters.PutUtfString(GroupKey, groupId);
            if (limit > 0)
                parameters.PutShort(LimitKey, (short)limit);
        }
    }
}
