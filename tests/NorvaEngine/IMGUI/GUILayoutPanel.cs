// A script component whose OnGUI runs whatever the fixture hands it, and
// notes the rectangles it asked the layout for on each event type.
using System;
using System.Collections.Generic;

namespace NorvaEngine.Tests
{
    public class GUILayoutPanel : MonoBehaviour
    {
        public Action body;
        public readonly Dictionary<EventType, List<Rect>> rects = new Dictionary<EventType, List<Rect>>();

        public void Note(Rect r)
        {
            EventType type = Event.current.type;
            List<Rect> list;
            if (!rects.TryGetValue(type, out list))
                rects[type] = list = new List<Rect>();
            list.Add(r);
        }

        public List<Rect> Seen(EventType type)
        {
            List<Rect> list;
            return rects.TryGetValue(type, out list) ? list : new List<Rect>();
        }

        void OnGUI()
        {
            if (body != null)
                body();
        }
    }
}
