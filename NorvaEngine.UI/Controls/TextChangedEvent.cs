using System;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    // The listeners told a field's text after every change of it.
    [Serializable]
    public class TextChangedEvent : NorvaEvent<string>
    {
        public TextChangedEvent() {}
    }
}
