// The basic controls: labels, boxes, buttons, repeat buttons, toggles, toolbars
// and selection grids, and texture drawing's placement.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public partial class GUI
    {
        static readonly int s_BoxHash = "Box".GetHashCode();
        static readonly int s_RepeatButtonHash = "repeatButton".GetHashCode();
        static readonly int s_ToggleHash = "Toggle".GetHashCode();
        static readonly int s_ButtonGridHash = "ButtonGrid".GetHashCode();

        // Suffixes of a toolbar's end styles, after the base style's name.
        const string FirstSuffix = "left";
        const string MidSuffix = "mid";
        const string LastSuffix = "right";

        public static void Label(Rect position, string text) { Label(position, GUIContent.Temp(text), skin.label); }
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Temp(image), skin.label); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, skin.label); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Temp(text), style); }
        public static void Label(Rect position, Texture image, GUIStyle style) { Label(position, GUIContent.Temp(image), style); }
        public static void Label(Rect position, GUIContent content, GUIStyle style) { INTERNAL_CALL_DoLabel(ref position, content, style.m_Ptr); }

        public static void Box(Rect position, string text) { Box(position, GUIContent.Temp(text), skin.box); }
        public static void Box(Rect position, Texture image) { Box(position, GUIContent.Temp(image), skin.box); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, skin.box); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Temp(text), style); }
        public static void Box(Rect position, Texture image, GUIStyle style) { Box(position, GUIContent.Temp(image), style); }

        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BoxHash, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        public static bool Button(Rect position, string text) { return Button(position, GUIContent.Temp(text), skin.button); }
        public static bool Button(Rect position, Texture image) { return Button(position, GUIContent.Temp(image), skin.button); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, skin.button); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.Temp(text), style); }
        public static bool Button(Rect position, Texture image, GUIStyle style) { return Button(position, GUIContent.Temp(image), style); }
        public static bool Button(Rect position, GUIContent content, GUIStyle style) { return INTERNAL_CALL_DoButton(ref position, content, style.m_Ptr); }

        public static bool RepeatButton(Rect position, string text) { return DoRepeatButton(position, GUIContent.Temp(text), skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image) { return DoRepeatButton(position, GUIContent.Temp(image), skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content) { return DoRepeatButton(position, content, skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, string text, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(text), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(image), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style) { return DoRepeatButton(position, content, style, FocusType.Native); }

        // True while the button is held with the pointer inside it, and on the release inside.
        static bool DoRepeatButton(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_RepeatButtonHash, focusType, position);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(e.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        e.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    e.Use();
                    return position.Contains(e.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.hotControl && position.Contains(e.mousePosition);
                default:
                    return false;
            }
        }

        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Temp(text), skin.toggle); }
        public static bool Toggle(Rect position, bool value, Texture image) { return Toggle(position, value, GUIContent.Temp(image), skin.toggle); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, skin.toggle); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(text), style); }
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(image), style); }

        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_ToggleHash, FocusType.Native, position);
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style.m_Ptr);
        }

        public static bool Toggle(Rect position, int id, bool value, GUIContent content, GUIStyle style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style.m_Ptr);
        }

        public static int Toolbar(Rect position, int selected, string[] texts) { return Toolbar(position, selected, GUIContent.Temp(texts), skin.button); }
        public static int Toolbar(Rect position, int selected, Texture[] images) { return Toolbar(position, selected, GUIContent.Temp(images), skin.button); }
        public static int Toolbar(Rect position, int selected, GUIContent[] contents) { return Toolbar(position, selected, contents, skin.button); }
        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style) { return Toolbar(position, selected, GUIContent.Temp(texts), style); }
        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style) { return Toolbar(position, selected, GUIContent.Temp(images), style); }

        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, mid, last;
            FindStyles(ref style, out first, out mid, out last);
            return ButtonGridCore(position, selected, contents, contents.Length, style, first, mid, last);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount) { return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, null); }
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount) { return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, null); }
        public static int SelectionGrid(Rect position, int selected, GUIContent[] content, int xCount) { return SelectionGrid(position, selected, content, xCount, null); }
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style) { return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, style); }
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style) { return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, style); }

        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            if (style == null)
                style = skin.button;
            return ButtonGridCore(position, selected, contents, xCount, style, style, style, style);
        }

        internal static void FindStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle mid, out GUIStyle last)
        {
            if (style == null)
                style = skin.button;
            string baseName = style.name;
            mid = skin.FindStyle(baseName + MidSuffix) ?? style;
            first = skin.FindStyle(baseName + FirstSuffix) ?? mid;
            last = skin.FindStyle(baseName + LastSuffix) ?? mid;
        }

        internal static int CalcTotalHorizSpacing(int xCount, GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Math.Max(first.margin.right, last.margin.left);
            int inner = Math.Max(mid.margin.left, mid.margin.right);
            return Math.Max(first.margin.right, mid.margin.left) + Math.Max(mid.margin.right, last.margin.left) + inner * (xCount - 3);
        }

        static int ButtonGridCore(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            GUIUtility.CheckOnGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            if (xCount <= 0)
            {
                Debug.LogWarning(GUITexts.GridWithoutColumns);
                return selected;
            }
            int id = GUIUtility.GetControlID(s_ButtonGridHash, FocusType.Native, position);
            int rows = count / xCount + (count % xCount != 0 ? 1 : 0);
            float width = (position.width - CalcTotalHorizSpacing(xCount, style, first, mid, last)) / xCount;
            float height = (position.height - Math.Max(style.margin.top, style.margin.bottom) * (rows - 1)) / rows;
            if (style.fixedWidth != 0)
                width = style.fixedWidth;
            if (style.fixedHeight != 0)
                height = style.fixedHeight;

            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(e.mousePosition))
                    {
                        Rect[] rects = CalcMouseRects(position, count, xCount, width, height, style, first, mid, last, false);
                        if (GetButtonGridMouseSelection(rects, e.mousePosition, true) != -1)
                        {
                            GUIUtility.hotControl = id;
                            e.Use();
                        }
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                        e.Use();
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        e.Use();
                        Rect[] rects = CalcMouseRects(position, count, xCount, width, height, style, first, mid, last, false);
                        int clicked = GetButtonGridMouseSelection(rects, e.mousePosition, true);
                        changed = true;
                        return clicked;
                    }
                    break;
                case EventType.Repaint:
                    RepaintButtonGrid(position, selected, contents, xCount, width, height, id, style, first, mid, last);
                    break;
            }
            return selected;
        }

        static void RepaintButtonGrid(Rect position, int selected, GUIContent[] contents, int xCount, float width, float height, int id,
                                      GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            int count = contents.Length;
            Event e = Event.current;
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
            position = new Rect(0, 0, position.width, position.height);
            Rect[] rects = CalcMouseRects(position, count, xCount, width, height, style, first, mid, last, false);
            int hot = GUIUtility.hotControl;
            int hover = GetButtonGridMouseSelection(rects, e.mousePosition, id == hot);
            if (position.Contains(e.mousePosition))
                GUIUtility.mouseUsed = true;
            bool active = hot == id && enabled;
            for (int i = 0; i < count; ++i)
            {
                if (i == selected)
                    continue;
                GridButtonStyle(i, count, style, first, mid, last).Draw(rects[i], contents[i], IsGridHover(i, hover, hot, id), active, false, false);
            }
            if (selected >= 0 && selected < count)
                GridButtonStyle(selected, count, style, first, mid, last).Draw(rects[selected], contents[selected], IsGridHover(selected, hover, hot, id), active, true, false);
            if (hover >= 0)
                tooltip = contents[hover].tooltip;
            GUIClip.Pop();
        }

        static bool IsGridHover(int i, int hover, int hot, int id)
        {
            return i == hover && (enabled || hot == id) && (hot == id || hot == 0);
        }

        static GUIStyle GridButtonStyle(int i, int count, GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            if (count == 1)
                return style;
            if (i == 0)
                return first;
            return i == count - 1 ? last : mid;
        }

        // The buttons' rectangles, row by row; with addBorders grown by their margins.
        internal static Rect[] CalcMouseRects(Rect position, int count, int xCount, float width, float height, GUIStyle style,
                                              GUIStyle first, GUIStyle mid, GUIStyle last, bool addBorders)
        {
            Rect[] rects = new Rect[count];
            float x = position.x, y = position.y;
            int column = 0;
            GUIStyle spacing = count > 1 ? first : style;
            for (int i = 0; i < count; ++i)
            {
                Rect r = new Rect(x, y, width, height);
                if (addBorders)
                {
                    RectOffset m = spacing.margin;
                    r = new Rect(r.x - m.left, r.y - m.top, r.width + m.left + m.right, r.height + m.top + m.bottom);
                }
                float left = Mathf.Round(r.x);
                r.width = Mathf.Round(r.xMax) - left;
                r.x = left;
                rects[i] = r;
                GUIStyle next = i == count - 2 ? last : mid;
                x += width + Math.Max(spacing.margin.right, next.margin.left);
                if (++column >= xCount)
                {
                    column = 0;
                    y += height + Math.Max(style.margin.top, style.margin.bottom);
                    x = position.x;
                }
            }
            return rects;
        }

        // The button under the point; else, with findNearest, the nearest one.
        internal static int GetButtonGridMouseSelection(Rect[] rects, Vector2 point, bool findNearest)
        {
            for (int i = 0; i < rects.Length; ++i)
                if (rects[i].Contains(point))
                    return i;
            if (!findNearest)
                return -1;
            float best = 1e7f;
            int nearest = -1;
            for (int i = 0; i < rects.Length; ++i)
            {
                Rect r = rects[i];
                Vector2 clamped = new Vector2(Mathf.Clamp(point.x, r.xMin, r.xMax), Mathf.Clamp(point.y, r.yMin, r.yMax));
                float dx = point.x - clamped.x, dy = point.y - clamped.y;
                float distance = dx * dx + dy * dy;
                if (distance < best)
                {
                    nearest = i;
                    best = distance;
                }
            }
            return nearest;
        }

        // Where a texture of that aspect goes in position, and which part of it, by scale mode.
        internal static bool ComputeScaledTextureRects(Rect position, TextureScaleMode scaleMode, float imageAspect, ref Rect outScreenRect, ref Rect outSourceRect)
        {
            float destAspect = position.width / position.height;
            switch (scaleMode)
            {
                case TextureScaleMode.StretchToFill:
                    outScreenRect = position;
                    outSourceRect = new Rect(0, 0, 1, 1);
                    return true;
                case TextureScaleMode.ScaleAndCrop:
                    outScreenRect = position;
                    if (imageAspect < destAspect)
                    {
                        float s = imageAspect / destAspect;
                        outSourceRect = new Rect(0, (1 - s) * 0.5f, 1, s);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outSourceRect = new Rect(0.5f - s * 0.5f, 0, s, 1);
                    }
                    return true;
                case TextureScaleMode.ScaleToFit:
                    outSourceRect = new Rect(0, 0, 1, 1);
                    if (imageAspect < destAspect)
                    {
                        float s = imageAspect / destAspect;
                        outScreenRect = new Rect(position.xMin + position.width * (1 - s) * 0.5f, position.yMin, s * position.width, position.height);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outScreenRect = new Rect(position.xMin, position.yMin + position.height * (1 - s) * 0.5f, position.width, s * position.height);
                    }
                    return true;
                default:
                    return false;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);
    }
}
