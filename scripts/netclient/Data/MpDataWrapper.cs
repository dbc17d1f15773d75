// A value held in a data container together with its type code; the pairing is
// not checked here but when the value is encoded or read back.
namespace Mpx.Entities.Data
{
    public class MpDataWrapper
    {
        readonly int type;
        readonly object data;

        public MpDataWrapper(int type, object data)
        {
            this.type = type;
            this.data = data;
        }

        public MpDataWrapper(MpDataType type, object data) : this((int)type, data) { }

        public int Type { get { return type; } }
        public object Data { get { return data; } }
    }
}
