// The packet layer under the codec: it frames and sends what the codec writes.
namespace Mpx.Link
{
    public interface IMpIOHandler
    {
        void OnDataWrite(IMessage message);
    }
}
