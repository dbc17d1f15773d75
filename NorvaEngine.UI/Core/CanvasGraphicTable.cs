// The graphics of each canvas, which the canvas graphic raycaster hit-tests.
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public class CanvasGraphicTable
    {
        static CanvasGraphicTable s_Instance;
        static readonly IndexedList<Graphic> s_Empty = new IndexedList<Graphic>();

        readonly Dictionary<Canvas, IndexedList<Graphic>> m_Graphics = new Dictionary<Canvas, IndexedList<Graphic>>();

        protected CanvasGraphicTable() {}

        static CanvasGraphicTable instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new CanvasGraphicTable();
                return s_Instance;
            }
        }

        public static void AddGraphic(Canvas c, Graphic graphic)
        {
            if (c == null)
                return;
            IndexedList<Graphic> graphics;
            if (!instance.m_Graphics.TryGetValue(c, out graphics))
            {
                graphics = new IndexedList<Graphic>();
                instance.m_Graphics.Add(c, graphics);
            }
            graphics.Add(graphic);
        }

        public static void RemoveGraphic(Canvas c, Graphic graphic)
        {
            if (c == null)
                return;
            IndexedList<Graphic> graphics;
            if (instance.m_Graphics.TryGetValue(c, out graphics))
                graphics.Remove(graphic);
        }

        public static IList<Graphic> GraphicsOf(Canvas c)
        {
            IndexedList<Graphic> graphics;
            if (c != null && instance.m_Graphics.TryGetValue(c, out graphics))
                return graphics;
            return s_Empty;
        }
    }
}
