// A server variable of a room, with the two flags the server keeps on it.
using Mpx.Entities.Data;

namespace Mpx.Entities.Variables
{
    public class MpRoomVariable : MpUserVariable
    {
        bool firstFlag;
        bool secondFlag;

        public MpRoomVariable(string name, object val) : base(name, val) { }
        public MpRoomVariable(string name, object val, int type) : base(name, val, type) { }

        public static new MpRoomVariable FromMpArray(IMpDataArray array)
        {
            var variable = new MpRoomVariable(array.GetUtfString(0), MpVariableValues.ElementAt(array, 2), array.GetByte(1));
            variable.FirstFlag = array.GetBool(3);
            variable.SecondFlag = array.GetBool(4);
            return variable;
        }

        public bool FirstFlag { get { return firstFlag; } set { firstFlag = value; } }
        public bool SecondFlag { get { return secondFlag; } set { secondFlag = value; } }

        public override IMpDataArray ToMpArray()
        {
            IMpDataArray array = base.ToMpArray();
            array.AddBool(firstFlag);
            array.AddBool(secondFlag);
            return array;
        }

        public override string ToString()
        {
            return "[RoomVariable: " + name + ", type: " + MpVariableValues.TypeName(type) + ", value: " + val
                + ", firstFlag: " + firstFlag + "]";
        }
    }
}
