using System;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    // The listeners a button calls when it is clicked or submitted.
    [Serializable]
    public class ClickCallbackList : NorvaEvent
    {
        public ClickCallbackList() {}
    }
}
