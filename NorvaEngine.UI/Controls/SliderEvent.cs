using System;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    // The listeners a slider tells its new value.
    [Serializable]
    public class SliderEvent : NorvaEvent<float>
    {
        public SliderEvent() {}
    }
}
