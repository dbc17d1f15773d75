using System;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    // The listeners a toggle tells its new value.
    [Serializable]
    public class ToggleChangedCallbackList : NorvaEvent<bool>
    {
        public ToggleChangedCallbackList() {}
    }
}
