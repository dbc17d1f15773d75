using System;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    // The listeners told a field's text when its editing ends.
    [Serializable]
    public class EndEditEvent : NorvaEvent<string>
    {
        public EndEditEvent() {}
    }
}
