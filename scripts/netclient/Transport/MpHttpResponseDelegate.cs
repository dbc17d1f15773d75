// The answer callback of MpHttpPoster.
namespace Mpx.Transport
{
    public delegate void MpHttpResponseDelegate(bool error, string text);
}
