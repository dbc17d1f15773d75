using System;
using NorvaEngine.Events;

namespace NorvaEngine.UI
{
    // The listeners a scroll view tells its normalized position.
    [Serializable]
    public class ScrollPositionEvent : NorvaEvent<Vector2>
    {
        public ScrollPositionEvent() {}
    }
}
