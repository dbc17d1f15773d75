// A chain of conditions on variables or properties that the server evaluates.
using System;
using System.Globalization;
using System.Text;
using Mpx.Entities.Data;

namespace Mpx.Entities.Match
{
    public class MpMatchExpression
    {
        // The same text the logger joins its parts with.
        const string Separator = " ";
        const string Opening = "(";
        const string Closing = ")";
        const string Quote = "\"";

        readonly string varName;
        readonly MpMatcher condition;
        readonly object value;
        MpLogicOperator logicOp;
        MpMatchExpression parent;
        MpMatchExpression next;

        public MpMatchExpression(string varName, MpMatcher condition, object value)
        {
            this.varName = varName;
            this.condition = condition;
            this.value = value;
        }

        public string VarName { get { return varName; } }
        public MpMatcher Condition { get { return condition; } }
        public object Value { get { return value; } }
        public MpLogicOperator LogicOp { get { return logicOp; } }

        public MpMatchExpression And(string varName, MpMatcher condition, object value)
        {
            return Chain(MpLogicOperator.And, varName, condition, value);
        }

        public MpMatchExpression Or(string varName, MpMatcher condition, object value)
        {
            return Chain(MpLogicOperator.Or, varName, condition, value);
        }

        MpMatchExpression Chain(MpLogicOperator op, string varName, MpMatcher condition, object value)
        {
            next = new MpMatchExpression(varName, condition, value) { logicOp = op, parent = this };
            return next;
        }

        public bool HasNext() { return next != null; }
        public MpMatchExpression Next { get { return next; } }

        public MpMatchExpression Rewind()
        {
            MpMatchExpression first = this;
            while (first.parent != null)
                first = first.parent;
            return first;
        }

        public IMpDataArray ToMpArray()
        {
            MpMatchExpression current = Rewind();
            var array = new MpDataArray();
            array.AddMpArray(current.ExpressionToMpArray());
            while (current.HasNext())
            {
                current = current.next;
                array.AddMpArray(current.ExpressionToMpArray());
            }
            return array;
        }

        IMpDataArray ExpressionToMpArray()
        {
            var array = new MpDataArray();
            if (logicOp == null)
                array.AddNull();
            else
                array.AddUtfString(logicOp.Id);
            array.AddUtfString(varName);
            array.AddByte((byte)condition.Type);
            array.AddUtfString(condition.Symbol);
            if (condition.Type == 0)
                array.AddBool(Convert.ToBoolean(value, CultureInfo.InvariantCulture));
            else if (condition.Type == 1)
                array.AddDouble(Convert.ToDouble(value, CultureInfo.InvariantCulture));
            else
                array.AddUtfString(Convert.ToString(value, CultureInfo.InvariantCulture));
            return array;
        }

        public override string ToString()
        {
            var text = new StringBuilder();
            for (MpMatchExpression current = Rewind(); current != null; current = current.next)
                current.AppendText(text);
            return text.ToString();
        }

        void AppendText(StringBuilder text)
        {
            if (logicOp != null)
                text.Append(Separator).Append(logicOp.Id).Append(Separator);
            text.Append(Opening).Append(varName).Append(Separator).Append(condition.Symbol).Append(Separator);
            if (value is string)
                text.Append(Quote).Append(value).Append(Quote);
            else
                text.Append(Convert.ToString(value, CultureInfo.InvariantCulture));
            text.Append(Closing);
        }
    }
}
