using System;

namespace NorvaEngine.EventSystems
{
    // One event kind of an event relay and the listeners it calls.
    [Serializable]
    public class EventRelayEntry
    {
        public RelayCallbackList callback = new RelayCallbackList();
        public EventKind kind = EventKind.PointerClick;
    }
}
