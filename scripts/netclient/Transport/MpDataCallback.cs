// An in-queue callback that takes received bytes.
namespace Mpx.Transport
{
    public delegate void MpDataCallback(byte[] data);
}
