// The listener callback of MpEventDispatcher.
namespace Mpx.Core
{
    public delegate void MpEventListener(BaseEvent evt);
}
