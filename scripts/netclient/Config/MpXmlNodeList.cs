// The children of one name, in document order.
using System.Collections;

namespace Mpx.Config
{
    public class MpXmlNodeList : ArrayList
    {
        public int Push(MpXmlNode node)
        {
            Add(node);
            return Count;
        }

        public MpXmlNode Pop()
        {
            object last = this[Count - 1];
            RemoveAt(Count - 1);
            return (MpXmlNode)last;
        }
    }
}
