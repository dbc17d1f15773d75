// A buddy variable; a name starting with the offline prefix survives going offline.
using Mpx.Core;
using Mpx.Entities.Data;

namespace Mpx.Entities.Variables
{
    public class MpBuddyVariable : MpVariable
    {
        public const string OfflinePrefix = MpProtocolTable.BuddyOfflinePrefix;

        readonly string name;
        readonly object val;
        readonly int type;

        public MpBuddyVariable(string name, object val) : this(name, val, -1) { }

        public MpBuddyVariable(string name, object val, int type)
        {
            this.name = name;
            this.val = val;
            this.type = type < 0 ? MpVariableValues.InferType(val) : type;
        }

        public static MpBuddyVariable FromMpArray(IMpDataArray array)
        {
            return new MpBuddyVariable(array.GetUtfString(0), MpVariableValues.ElementAt(array, 2), array.GetByte(1));
        }

        public bool IsOffline { get { return name != null && name.StartsWith(OfflinePrefix, System.StringComparison.Ordinal); } }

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

        public IMpDataArray ToMpArray()
        {
            return MpVariableValues.ToMpArray(name, type, val);
        }

        public override string ToString()
        {
            return "[BuddyVariable: " + name + ", type: " + MpVariableValues.TypeName(type) + ", value: " + val + "]";
        }
    }
}
