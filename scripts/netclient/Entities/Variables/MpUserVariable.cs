// A server variable of a user; also the base of room and MMO-item variables.
using Mpx.Entities.Data;

namespace Mpx.Entities.Variables
{
    public class MpUserVariable : MpVariable
    {
        protected string name;
        protected object val;
        protected int type;

        public MpUserVariable(string name, object val) : this(name, val, -1) { }

        // A negative type means the type is inferred from the value.
        public MpUserVariable(string name, object val, int type)
        {
            this.name = name;
            this.val = val;
            this.type = type < 0 ? MpVariableValues.InferType(val) : type;
        }

        public static MpUserVariable FromMpArray(IMpDataArray array)
        {
            return new MpUserVariable(array.GetUtfString(0), MpVariableValues.ElementAt(array, 2), array.GetByte(1));
        }

        public string Name { get { return name; } }
        public int Type { get { return type; } }
        public object Value { get { return val; } }

        public bool GetBoolValue() { return MpVariableValues.Strict<bool>(val); }
        public int GetIntValue() { return MpVariableValues.Strict<int>(val); }
        public double GetDoubleValue() { return MpVariableValues.Strict<double>(val); }
        public string GetStringValue() { return val as string; }
        public IMpDataObject GetMpObjectValue() { return val as IMpDataObject; }
        public IMpDataArray GetMpArrayValue() { return val as IMpDataArray; }
        public bool IsNull() { return type == (int)MpVariableType.Null; }

        public virtual IMpDataArray ToMpArray()
        {
            return MpVariableValues.ToMpArray(name, type, val);
        }

        public override string ToString()
        {
            return "[UserVariable: " + name + ", type: " + MpVariableValues.TypeName(type) + ", value: " + val + "]";
        }
    }
}
