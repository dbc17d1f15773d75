// Groups (a clipped sub-rectangle) and scroll views (a clipped viewport onto a
// larger rectangle, scrolled by the wheel or on request). Scrollbars come with
// the sliders; until then a bar style other than none only keeps the view's
// place in the control IDs and its scroll position within the view.
using System;

namespace NorvaEngine
{
    public partial class GUI
    {
        static readonly int s_SliderHash = "Slider".GetHashCode();
        static readonly int s_BeginGroupHash = "BeginGroup".GetHashCode();
        static readonly int s_ScrollViewHash = "scrollView".GetHashCode();
        static readonly ObjectStack s_ScrollViewStack = new ObjectStack();

        // One scroll view's place and scroll offset, kept under its control ID between events.
        internal sealed class ScrollViewRecord
        {
            public Rect position;
            public Rect visibleRect;
            public Rect viewRect;
            public Vector2 scrollPosition;
            public bool apply;

            // How far the view must scroll to show the target, within the view's extent.
            Vector2 ScrollNeeded(Rect target)
            {
                if (target.width > visibleRect.width)
                {
                    target.x += (target.width - visibleRect.width) * 0.5f;
                    target.width = visibleRect.width;
                }
                if (target.height > visibleRect.height)
                {
                    target.y += (target.height - visibleRect.height) * 0.5f;
                    target.height = visibleRect.height;
                }
                Vector2 d = new Vector2(Needed(target.x, target.width, visibleRect.x + scrollPosition.x, visibleRect.width),
                                        Needed(target.y, target.height, visibleRect.y + scrollPosition.y, visibleRect.height));
                d.x = Mathf.Clamp(d.x, viewRect.x - scrollPosition.x,
                                  Math.Max(viewRect.width, visibleRect.width) + viewRect.x - visibleRect.width - scrollPosition.x);
                d.y = Mathf.Clamp(d.y, viewRect.y - scrollPosition.y,
                                  Math.Max(viewRect.height, visibleRect.height) + viewRect.y - visibleRect.height - scrollPosition.y);
                return d;
            }

            static float Needed(float start, float size, float visibleStart, float visibleSize)
            {
                if (start + size > visibleStart + visibleSize)
                    return start + size - (visibleStart + visibleSize);
                return start < visibleStart ? start - visibleStart : 0;
            }

            public bool ScrollTowards(Rect target, float maxDelta)
            {
                Vector2 d = ScrollNeeded(target);
                if (d.sqrMagnitude < 0.0001f)
                    return false;
                if (maxDelta == 0)
                    return true;
                if (d.magnitude > maxDelta)
                    d = d.normalized * maxDelta;
                scrollPosition += d;
                apply = true;
                return true;
            }
        }

        public static void BeginGroup(Rect position) { BeginGroup(position, GUIContent.none, GUIStyle.none); }
        public static void BeginGroup(Rect position, string text) { BeginGroup(position, GUIContent.Temp(text), GUIStyle.none); }
        public static void BeginGroup(Rect position, Texture image) { BeginGroup(position, GUIContent.Temp(image), GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIContent content) { BeginGroup(position, content, GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIStyle style) { BeginGroup(position, GUIContent.none, style); }
        public static void BeginGroup(Rect position, string text, GUIStyle style) { BeginGroup(position, GUIContent.Temp(text), style); }
        public static void BeginGroup(Rect position, Texture image, GUIStyle style) { BeginGroup(position, GUIContent.Temp(image), style); }

        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BeginGroupHash, FocusType.Passive);
            if (content != GUIContent.none || style != GUIStyle.none)
            {
                Event e = Event.current;
                if (e.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(e.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        public static void EndGroup() { GUIClip.Pop(); }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, skin.horizontalScrollbar, skin.verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, skin.horizontalScrollbar, skin.verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ScrollViewHash, FocusType.Passive);
            ScrollViewRecord record = (ScrollViewRecord)GUIUtility.GetStateObject(typeof(ScrollViewRecord), id);
            if (record.apply)
            {
                scrollPosition = record.scrollPosition;
                record.apply = false;
            }
            record.position = position;
            record.scrollPosition = scrollPosition;
            record.viewRect = viewRect;
            record.visibleRect = new Rect(viewRect.x, viewRect.y, position.width, position.height);
            s_ScrollViewStack.Push(record);
            Rect clip = position;
            Event e = Event.current;
            if (e.type == EventType.Layout)
            {
                ScrollbarIDs();
                ScrollbarIDs();
            }
            else if (e.type != EventType.Used)
            {
                bool needH = alwaysShowHorizontal, needV = alwaysShowVertical;
                if (needH || viewRect.width > clip.width)
                {
                    ReserveHorizontalBar(record, position, ref clip, horizontalScrollbar);
                    needH = true;
                }
                if (needV || viewRect.height > clip.height)
                {
                    record.visibleRect.width = position.width - verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                    clip.width -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                    needV = true;
                    if (!needH && viewRect.width > clip.width)
                    {
                        ReserveHorizontalBar(record, position, ref clip, horizontalScrollbar);
                        needH = true;
                    }
                }
                if (e.type == EventType.Repaint && background != GUIStyle.none)
                    background.Draw(position, GUIContent.none, position.Contains(e.mousePosition), false, needH && needV, false);
                if (needH && horizontalScrollbar != GUIStyle.none)
                    scrollPosition.x = HorizontalScrollbar(new Rect(position.x, position.yMax - horizontalScrollbar.fixedHeight, clip.width, horizontalScrollbar.fixedHeight),
                                                           scrollPosition.x, clip.width, 0, viewRect.width, horizontalScrollbar);
                else
                    scrollPosition.x = NoBarScroll(scrollPosition.x, viewRect.width, position.width, horizontalScrollbar);
                if (needV && verticalScrollbar != GUIStyle.none)
                    scrollPosition.y = VerticalScrollbar(new Rect(clip.xMax + verticalScrollbar.margin.left, clip.y, verticalScrollbar.fixedWidth, clip.height),
                                                         scrollPosition.y, clip.height, 0, viewRect.height, verticalScrollbar);
                else
                    scrollPosition.y = NoBarScroll(scrollPosition.y, viewRect.height, position.height, verticalScrollbar);
            }
            GUIClip.Push(clip, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y)), Vector2.zero, false);
            return scrollPosition;
        }

        static void ReserveHorizontalBar(ScrollViewRecord record, Rect position, ref Rect clip, GUIStyle bar)
        {
            record.visibleRect.height = position.height - bar.fixedHeight + bar.margin.top;
            clip.height -= bar.fixedHeight + bar.margin.top;
        }

        // The IDs one scrollbar would take: its slider and its two buttons.
        static void ScrollbarIDs()
        {
            GUIUtility.GetControlID(s_SliderHash, FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
        }

        // Without a bar style the offset stays within the view's extent; a bar
        // style that is not needed resets it. Either way the bar's IDs are taken.
        static float NoBarScroll(float scroll, float viewSize, float size, GUIStyle bar)
        {
            ScrollbarIDs();
            if (bar == GUIStyle.none)
                return Mathf.Clamp(scroll, 0, Math.Max(viewSize - size, 0));
            return 0;
        }

        public static void EndScrollView() { EndScrollView(true); }

        public static void EndScrollView(bool handleScrollWheel)
        {
            GUIUtility.CheckOnGUI();
            ScrollViewRecord record = (ScrollViewRecord)s_ScrollViewStack.Peek();
            GUIClip.Pop();
            s_ScrollViewStack.Pop();
            Event e = Event.current;
            if (!handleScrollWheel || e.type != EventType.ScrollWheel || !record.position.Contains(e.mousePosition))
                return;
            Vector2 delta = e.mouseDelta;
            record.scrollPosition.x = Mathf.Clamp(record.scrollPosition.x + delta.x * 20f, 0, record.viewRect.width - record.visibleRect.width);
            record.scrollPosition.y = Mathf.Clamp(record.scrollPosition.y + delta.y * 20f, 0, record.viewRect.height - record.visibleRect.height);
            record.apply = true;
            e.Use();
        }

        public static void ScrollTo(Rect position)
        {
            ScrollViewRecord top = TopScrollView();
            if (top != null)
                top.ScrollTowards(position, float.PositiveInfinity);
        }

        public static bool ScrollTowards(Rect position, float maxDelta)
        {
            ScrollViewRecord top = TopScrollView();
            return top != null && top.ScrollTowards(position, maxDelta);
        }

        internal static ScrollViewRecord TopScrollView()
        {
            return s_ScrollViewStack.Count != 0 ? (ScrollViewRecord)s_ScrollViewStack.Peek() : null;
        }
    }
}
