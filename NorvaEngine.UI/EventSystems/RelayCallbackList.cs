using System;
using NorvaEngine.Events;

namespace NorvaEngine.EventSystems
{
    // The listeners of one event relay entry, handed the event record.
    [Serializable]
    public class RelayCallbackList : NorvaEvent<BaseEventData>
    {
        public RelayCallbackList() {}
    }
}
