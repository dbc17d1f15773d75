// The layout entry of a selection grid: its size range is that of its
// largest button, times the columns and rows, plus the margins between them.
using System;

namespace NorvaEngine
{
    public sealed class GridEntry : GUILayoutEntry
    {
        int cellCount;
        int columnCount;
        float minCellWidth = -1;
        float maxCellWidth = -1;
        float minCellHeight = -1;
        float maxCellHeight = -1;

        public int rows
        {
            get { return columnCount == 0 ? 0 : cellCount / columnCount + (cellCount % columnCount != 0 ? 1 : 0); }
        }

        public GridEntry(GUIContent[] contents, int xCount, GUIStyle buttonStyle, GUILayoutOption[] options) : base(0, 0, 0, 0, GUIStyle.none)
        {
            cellCount = contents.Length;
            columnCount = xCount;
            ApplyStyleSettings(buttonStyle);
            ApplyOptions(options);
            if (xCount == 0 || contents.Length == 0)
                return;
            RectOffset m = buttonStyle.margin;
            float hSpacing = Math.Max(m.left, m.right) * (xCount - 1);
            float vSpacing = Math.Max(m.top, m.bottom) * (rows - 1);
            if (buttonStyle.fixedWidth != 0)
                minCellWidth = maxCellWidth = buttonStyle.fixedWidth;
            if (buttonStyle.fixedHeight != 0)
                minCellHeight = maxCellHeight = buttonStyle.fixedHeight;
            if (minCellWidth == -1)
            {
                if (minWidth != 0)
                    minCellWidth = (minWidth - hSpacing) / xCount;
                if (maxWidth != 0)
                    maxCellWidth = (maxWidth - hSpacing) / xCount;
            }
            if (minCellHeight == -1)
            {
                if (minHeight != 0)
                    minCellHeight = (minHeight - vSpacing) / rows;
                if (maxHeight != 0)
                    maxCellHeight = (maxHeight - vSpacing) / rows;
            }
            if (minCellWidth == -1 || maxCellWidth == -1 || minCellHeight == -1 || maxCellHeight == -1)
            {
                float w = 0, h = 0;
                foreach (GUIContent content in contents)
                {
                    Vector2 size = buttonStyle.CalcSize(content);
                    w = Math.Max(w, size.x);
                    h = Math.Max(h, size.y);
                }
                if (minCellWidth == -1)
                    minCellWidth = maxCellWidth != -1 ? Math.Min(w, maxCellWidth) : w;
                if (maxCellWidth == -1)
                    maxCellWidth = Math.Max(w, minCellWidth);
                if (minCellHeight == -1)
                    minCellHeight = maxCellHeight != -1 ? Math.Min(h, maxCellHeight) : h;
                if (maxCellHeight == -1)
                    maxCellHeight = Math.Max(h, minCellHeight);
            }
            minWidth = minCellWidth * xCount + hSpacing;
            maxWidth = maxCellWidth * xCount + hSpacing;
            minHeight = minCellHeight * rows + vSpacing;
            maxHeight = maxCellHeight * rows + vSpacing;
        }

        // Announces the grid on the layout event; later events get its laid-out rectangle.
        public static Rect GetRect(GUIContent[] contents, int xCount, GUIStyle style, GUILayoutOption[] options)
        {
            Event e = Event.current;
            if (e.type == EventType.Layout)
            {
                GUILayoutUtility.current.rootGroup.Add(new GridEntry(contents, xCount, style, options));
                return new Rect(0, 0, 0, 0);
            }
            if (e.type == EventType.Used)
                return placeholderRect;
            return GUILayoutUtility.current.rootGroup.GetNext().rect;
        }
    }
}
