using System;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    // The listeners a scrollbar tells its new value.
    [Serializable]
    public class ScrollbarEvent : NorvaEvent<float>
    {
        public ScrollbarEvent() {}
    }
}
