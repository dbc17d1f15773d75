// What the logger needs of the object that owns it (the client facade).
using Mpx.Core;

namespace Mpx.Logging
{
    public interface IMpLogOwner
    {
        void DispatchEvent(BaseEvent evt);
        void AddEventListener(string type, MpEventListener listener);
    }
}
