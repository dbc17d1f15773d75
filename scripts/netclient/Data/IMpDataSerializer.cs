// Containers to bytes of the binary object format and back.
using Mpx.Util;

namespace Mpx.Entities.Data
{
    public interface IMpDataSerializer
    {
        ByteArray ObjectToBinary(IMpDataObject obj);
        ByteArray ArrayToBinary(IMpDataArray array);
        IMpDataObject BinaryToObject(ByteArray data);
        IMpDataArray BinaryToArray(ByteArray data);
    }
}
