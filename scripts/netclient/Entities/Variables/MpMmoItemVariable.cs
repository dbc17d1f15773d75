// A server variable of an MMO item.
using Mpx.Entities.Data;

namespace Mpx.Entities.Variables
{
    public class MpMmoItemVariable : MpUserVariable
    {
        public MpMmoItemVariable(string name, object val) : base(name, val) { }
        public MpMmoItemVariable(string name, object val, int type) : base(name, val, type) { }

        public static new MpMmoItemVariable FromMpArray(IMpDataArray array)
        {
            return new MpMmoItemVariable(array.GetUtfString(0), MpVariableValues.ElementAt(array, 2), array.GetByte(1));
        }
    }
}
