// The layout trees of the GUI: one per script instance and one per window.
// The layout event builds the tree (every control announces the size it
// wants), the sizes are computed once at the end of that event, and every
// later event of the pass reads the rectangles back in call order.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class GUILayoutUtility
    {
        internal sealed class LayoutCache
        {
            internal GUILayoutGroup rootGroup = new GUILayoutGroup();
            internal ObjectStack groupStack = new ObjectStack();
            internal GUILayoutGroup windows = new GUILayoutGroup();

            internal LayoutCache()
            {
                groupStack.Push(rootGroup);
            }

            internal LayoutCache(LayoutCache other)
            {
                rootGroup = other.rootGroup;
                groupStack = other.groupStack;
                windows = other.windows;
            }

            internal void TakeFrom(LayoutCache other)
            {
                rootGroup = other.rootGroup;
                groupStack = other.groupStack;
                windows = other.windows;
            }
        }

        static readonly Dictionary<int, LayoutCache> instanceCaches = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> windowCaches = new Dictionary<int, LayoutCache>();
        internal static LayoutCache current = new LayoutCache();
        static readonly Rect placeholderRect = new Rect(0, 0, 1, 1);
        internal static GUIStyle spacerStyleCache;

        public GUILayoutUtility() { }

        internal static LayoutCache SelectCache(int instanceID, bool isWindow)
        {
            Dictionary<int, LayoutCache> caches = isWindow ? windowCaches : instanceCaches;
            LayoutCache cache;
            if (!caches.TryGetValue(instanceID, out cache))
            {
                cache = new LayoutCache();
                caches[instanceID] = cache;
            }
            current.TakeFrom(cache);
            return cache;
        }

        // The engine drops a destroyed script instance's tree, so that caches do not pile up over a run.
        internal static void ForgetInstance(int instanceID)
        {
            instanceCaches.Remove(instanceID);
        }

        internal static int instanceCacheCount
        {
            get { return instanceCaches.Count; }
        }

        // A fresh tree on the layout event; the one that event built on any other.
        static void StartTree(LayoutCache cache, GUILayoutGroup root)
        {
            if (Event.current.type == EventType.Layout)
            {
                cache.rootGroup = root;
                cache.groupStack = new ObjectStack();
                cache.groupStack.Push(root);
                cache.windows = new GUILayoutGroup();
            }
            current.TakeFrom(cache);
        }

        internal static void Begin(int instanceID)
        {
            StartTree(SelectCache(instanceID, false), new GUILayoutGroup());
        }

        internal static void BeginWindow(int windowID, GUIStyle style, GUILayoutOption[] options)
        {
            LayoutCache cache = SelectCache(windowID, true);
            GUILayoutGroup root = null;
            if (Event.current.type == EventType.Layout)
            {
                root = new GUILayoutGroup();
                root.style = style;
                root.windowID = windowID;
                if (options != null)
                    root.ApplyOptions(options);
            }
            StartTree(cache, root);
        }

        internal static void Layout()
        {
            GUILayoutGroup root = current.rootGroup;
            if (root.windowID == -1)
            {
                root.CalcWidth();
                root.SetHorizontal(0, Math.Min(Screen.width, root.maxWidth));
                root.CalcHeight();
                root.SetVertical(0, Math.Min(Screen.height, root.maxHeight));
            }
            else
                LayoutOneGroup(root);
            LayoutChildGroups(current.windows);
        }

        internal static void LayoutToScreen()
        {
            GUILayoutGroup root = current.rootGroup;
            root.CalcWidth();
            root.SetHorizontal(0, Screen.width);
            root.CalcHeight();
            root.SetVertical(0, Screen.height);
            LayoutChildGroups(current.windows);
        }

        internal static float LayoutToWidth(float width)
        {
            GUILayoutGroup root = current.rootGroup;
            if (root != null && root.windowID == -1)
            {
                root.CalcWidth();
                root.SetHorizontal(0, width);
                root.CalcHeight();
                root.SetVertical(0, Math.Min(Screen.height, root.maxHeight));
                float height = root.minHeight;
                LayoutChildGroups(current.windows);
                return height;
            }
            if (root != null)
                LayoutOneGroup(root);
            return 0;
        }

        internal static void LayoutChildGroups(GUILayoutGroup toplevel)
        {
            foreach (GUILayoutEntry child in toplevel.entries)
                LayoutOneGroup((GUILayoutGroup)child);
            toplevel.ResetCursor();
        }

        internal static void LayoutOneGroup(GUILayoutGroup g)
        {
            if (!g.isWindow)
            {
                float minW = g.minWidth, maxW = g.maxWidth;
                g.CalcWidth();
                g.SetHorizontal(g.rect.x, Mathf.Clamp(g.maxWidth, minW, maxW));
                float minH = g.minHeight, maxH = g.maxHeight;
                g.CalcHeight();
                g.SetVertical(g.rect.y, Mathf.Clamp(g.maxHeight, minH, maxH));
                return;
            }
            g.CalcWidth();
            Rect r = Internal_GetWindowRect(g.windowID);
            g.SetHorizontal(r.x, Mathf.Clamp(r.width, g.minWidth, g.maxWidth));
            g.CalcHeight();
            g.SetVertical(r.y, Mathf.Clamp(r.height, g.minHeight, g.maxHeight));
            Internal_MoveWindow(g.windowID, g.rect);
        }

        internal static GUILayoutGroup CreateGroupOfType(Type layoutType)
        {
            if (!typeof(GUILayoutGroup).IsAssignableFrom(layoutType))
                throw new ArgumentException(GUITexts.LayoutNotAGroupType);
            return (GUILayoutGroup)Activator.CreateInstance(layoutType);
        }

        static GUILayoutGroup OpenGroupIn(GUILayoutGroup parent, GUIStyle style, GUILayoutOption[] options, Type layoutType)
        {
            GUILayoutGroup g;
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
            {
                g = CreateGroupOfType(layoutType);
                g.style = style;
                if (options != null)
                    g.ApplyOptions(options);
                parent.Add(g);
            }
            else
            {
                g = parent.GetNext() as GUILayoutGroup;
                if (g == null)
                    throw new ArgumentException(string.Format(GUITexts.LayoutMismatch, Event.current.rawType));
                g.ResetCursor();
            }
            current.groupStack.Push(g);
            current.rootGroup = g;
            return g;
        }

        internal static GUILayoutGroup OpenLayoutGroup(GUIStyle style, GUILayoutOption[] options, Type layoutType)
        {
            return OpenGroupIn(current.rootGroup, style, options, layoutType);
        }

        internal static void CloseLayoutGroup()
        {
            current.groupStack.Pop();
            current.rootGroup = (GUILayoutGroup)current.groupStack.Peek();
        }

        internal static GUILayoutGroup OpenLayoutArea(GUIStyle style, Type layoutType)
        {
            return OpenGroupIn(current.windows, style, null, layoutType);
        }

        internal static GUILayoutGroup OpenLayoutAreaCore(GUIStyle style, Type layoutType)
        {
            return OpenLayoutArea(style, layoutType);
        }

        internal static GUILayoutGroup rootGroup
        {
            get { return current.rootGroup; }
        }

        public static Rect GetRect(GUIContent content, GUIStyle style) { return GetRectCore(content, style, null); }

        public static Rect GetRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { return GetRectCore(content, style, options); }

        static Rect GetRectCore(GUIContent content, GUIStyle style, GUILayoutOption[] options)
        {
            GUIUtility.CheckOnGUI();
            switch (Event.current.type)
            {
                case EventType.Layout:
                    if (style.isHeightDependentOnWidth)
                        current.rootGroup.Add(new WordWrapEntry(style, content, options));
                    else
                    {
                        Vector2 size = style.CalcSize(content);
                        current.rootGroup.Add(new GUILayoutEntry(size.x, size.x, size.y, size.y, style, options));
                    }
                    return placeholderRect;
                case EventType.Used:
                    return placeholderRect;
                default:
                    return current.rootGroup.GetNext().rect;
            }
        }

        public static Rect GetRect(float width, float height) { return GetRectCore(width, width, height, height, GUIStyle.none, null); }
        public static Rect GetRect(float width, float height, GUIStyle style) { return GetRectCore(width, width, height, height, style, null); }
        public static Rect GetRect(float width, float height, params GUILayoutOption[] options) { return GetRectCore(width, width, height, height, GUIStyle.none, options); }
        public static Rect GetRect(float width, float height, GUIStyle style, params GUILayoutOption[] options) { return GetRectCore(width, width, height, height, style, options); }

        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight)
        {
            return GetRectCore(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.none, null);
        }

        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            return GetRectCore(minWidth, maxWidth, minHeight, maxHeight, style, null);
        }

        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, params GUILayoutOption[] options)
        {
            return GetRectCore(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.none, options);
        }

        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, params GUILayoutOption[] options)
        {
            return GetRectCore(minWidth, maxWidth, minHeight, maxHeight, style, options);
        }

        static Rect GetRectCore(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, GUILayoutOption[] options)
        {
            switch (Event.current.type)
            {
                case EventType.Layout:
                    current.rootGroup.Add(new GUILayoutEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
                    return placeholderRect;
                case EventType.Used:
                    return placeholderRect;
                default:
                    return current.rootGroup.GetNext().rect;
            }
        }

        public static Rect GetLastRect()
        {
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
                return placeholderRect;
            return current.rootGroup.GetLast();
        }

        public static Rect GetAspectRect(float aspect) { return GetAspectRectCore(aspect, GUIStyle.none, null); }
        public static Rect GetAspectRect(float aspect, GUIStyle style) { return GetAspectRectCore(aspect, style, null); }
        public static Rect GetAspectRect(float aspect, params GUILayoutOption[] options) { return GetAspectRectCore(aspect, GUIStyle.none, options); }
        public static Rect GetAspectRect(float aspect, GUIStyle style, params GUILayoutOption[] options) { return GetAspectRectCore(aspect, style, options); }

        // The style has no say in an aspect entry's size.
        static Rect GetAspectRectCore(float aspect, GUIStyle style, GUILayoutOption[] options)
        {
            switch (Event.current.type)
            {
                case EventType.Layout:
                    current.rootGroup.Add(new AspectEntry(aspect, options));
                    return placeholderRect;
                case EventType.Used:
                    return placeholderRect;
                default:
                    return current.rootGroup.GetNext().rect;
            }
        }

        // The style that marks space entries; it never stretches.
        internal static GUIStyle spacerStyle
        {
            get
            {
                if (spacerStyleCache == null)
                    spacerStyleCache = new GUIStyle();
                spacerStyleCache.stretchWidth = false;
                return spacerStyleCache;
            }
        }

        internal static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect Internal_GetWindowRect(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect GetWindowsBounds();
    }
}
