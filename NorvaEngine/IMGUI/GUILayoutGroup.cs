// A layout entry that stacks its children vertically or horizontally: widths
// are computed and handed out first, heights second, so that wrapped text can
// take its height from the width it got. Spaces take no margins or spacing.
using System;
using System.Collections.Generic;

namespace NorvaEngine
{
    public class GUILayoutGroup : GUILayoutEntry
    {
        public List<GUILayoutEntry> entries = new List<GUILayoutEntry>();
        public RectOffset groupMargin = new RectOffset();
        public bool isVertical = true;
        public bool localCoords;
        public float spacing;
        public bool isWindow;
        public int windowID = -1;
        public int nextChildIndex;
        public int stretchSumX = 100;
        public int stretchSumY = 100;
        public bool heightFromOptions;
        public bool widthFromOptions;
        public float childrenMinWidth = 100;
        public float childrenMaxWidth = 100;
        public float childrenMinHeight = 100;
        public float childrenMaxHeight = 100;

        public GUILayoutGroup() : base(0, 0, 0, 0, GUIStyle.none) { }

        public GUILayoutGroup(GUIStyle style, GUILayoutOption[] options) : base(0, 0, 0, 0, style)
        {
            if (options != null)
                ApplyOptions(options);
            CopyMargin(style);
        }

        public override RectOffset margin
        {
            get { return groupMargin; }
        }

        void CopyMargin(GUIStyle from)
        {
            RectOffset m = from.margin;
            groupMargin.left = m.left;
            groupMargin.right = m.right;
            groupMargin.top = m.top;
            groupMargin.bottom = m.bottom;
        }

        protected override void ApplyStyleSettings(GUIStyle style)
        {
            base.ApplyStyleSettings(style);
            CopyMargin(style);
        }

        public override void ApplyOptions(GUILayoutOption[] options)
        {
            if (options == null)
                return;
            base.ApplyOptions(options);
            foreach (GUILayoutOption option in options)
            {
                switch (option.type)
                {
                    case GUILayoutOptionType.fixedWidth:
                    case GUILayoutOptionType.minWidth:
                    case GUILayoutOptionType.maxWidth:
                        widthFromOptions = true;
                        break;
                    case GUILayoutOptionType.fixedHeight:
                    case GUILayoutOptionType.minHeight:
                    case GUILayoutOptionType.maxHeight:
                        heightFromOptions = true;
                        break;
                    case GUILayoutOptionType.spacing:
                        spacing = (int)option.value;
                        break;
                }
            }
        }

        public void ResetCursor()
        {
            nextChildIndex = 0;
        }

        public void Add(GUILayoutEntry e)
        {
            entries.Add(e);
        }

        public GUILayoutEntry GetNext()
        {
            if (nextChildIndex < entries.Count)
                return entries[nextChildIndex++];
            throw new ArgumentException(string.Format(GUITexts.LayoutPastEnd, nextChildIndex, entries.Count, Event.current.rawType));
        }

        public Rect PeekNext()
        {
            if (nextChildIndex < entries.Count)
                return entries[nextChildIndex].rect;
            throw new ArgumentException(string.Format(GUITexts.LayoutPastEnd, nextChildIndex, entries.Count, Event.current.rawType));
        }

        public Rect GetLast()
        {
            if (nextChildIndex == 0)
            {
                Debug.LogError(GUITexts.LayoutGetLastFirst);
                return placeholderRect;
            }
            if (nextChildIndex > entries.Count)
            {
                Debug.LogError(string.Format(GUITexts.LayoutGetLastPastEnd, nextChildIndex, entries.Count, Event.current.type));
                return placeholderRect;
            }
            return entries[nextChildIndex - 1].rect;
        }

        static bool IsSpace(GUILayoutEntry e)
        {
            return e.style == GUILayoutUtility.spacerStyleCache && e.style != null;
        }

        bool StyleIsNone { get { return style == GUIStyle.none; } }

        public override void CalcWidth()
        {
            RectOffset pad = style.padding;
            if (entries.Count == 0)
            {
                minWidth = maxWidth = pad.horizontal;
                return;
            }
            childrenMinWidth = childrenMaxWidth = 0;
            stretchSumX = 0;
            int left = 0, right = 0;
            if (isVertical)
            {
                bool first = true;
                foreach (GUILayoutEntry child in entries)
                {
                    child.CalcWidth();
                    RectOffset m = child.margin;
                    if (!IsSpace(child))
                    {
                        int ml = m.left, mr = m.right;
                        if (first)
                        {
                            left = ml;
                            right = mr;
                            first = false;
                        }
                        else
                        {
                            left = Math.Min(left, ml);
                            right = Math.Min(right, mr);
                        }
                        int mh = ml + mr;
                        childrenMinWidth = Math.Max(child.minWidth + mh, childrenMinWidth);
                        childrenMaxWidth = Math.Max(child.maxWidth + mh, childrenMaxWidth);
                    }
                    stretchSumX += child.stretchWidth;
                }
                childrenMinWidth -= left + right;
                childrenMaxWidth -= left + right;
            }
            else
            {
                int lastMargin = 0;
                bool first = true;
                foreach (GUILayoutEntry child in entries)
                {
                    child.CalcWidth();
                    RectOffset m = child.margin;
                    if (IsSpace(child))
                    {
                        childrenMinWidth += child.minWidth;
                        childrenMaxWidth += child.maxWidth;
                    }
                    else
                    {
                        int gap = 0;
                        if (first)
                            first = false;
                        else
                            gap = Math.Max(m.left, lastMargin);
                        childrenMinWidth += child.minWidth + spacing + gap;
                        childrenMaxWidth += child.maxWidth + spacing + gap;
                        lastMargin = m.right;
                    }
                    stretchSumX += child.stretchWidth;
                }
                childrenMinWidth -= spacing;
                childrenMaxWidth -= spacing;
                left = entries[0].margin.left;
                right = lastMargin;
            }
            float padL, padR;
            if (StyleIsNone && !heightFromOptions)
            {
                groupMargin.left = left;
                groupMargin.right = right;
                padL = padR = 0;
            }
            else
            {
                padL = Math.Max(pad.left, left);
                padR = Math.Max(pad.right, right);
            }
            FinishAxis(ref minWidth, ref maxWidth, ref stretchWidth, childrenMinWidth, childrenMaxWidth, padL + padR, stretchSumX,
                       style.stretchWidth, style.fixedWidth);
        }

        // The group's range along one axis from its children's and its padding;
        // without a maximum of its own it stretches with its children.
        static void FinishAxis(ref float min, ref float max, ref int stretch, float childrenMin, float childrenMax, float padding,
                               int stretchSum, bool styleStretches, float fixedSize)
        {
            min = Math.Max(min, childrenMin + padding);
            if (max == 0)
            {
                stretch += stretchSum + (styleStretches ? 1 : 0);
                max = childrenMax + padding;
            }
            else
                stretch = 0;
            max = Math.Max(max, min);
            if (fixedSize != 0)
            {
                max = min = fixedSize;
                stretch = 0;
            }
        }

        public override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            if (localCoords)
                x = 0;
            RectOffset pad = style.padding;
            if (isVertical)
            {
                if (!StyleIsNone)
                {
                    foreach (GUILayoutEntry child in entries)
                    {
                        RectOffset m = child.margin;
                        float leftM = Math.Max(m.left, pad.left);
                        float childWidth = width - Math.Max(m.right, pad.right) - leftM;
                        PlaceAcross(child, x + leftM, childWidth, true);
                    }
                }
                else
                {
                    float x0 = x - margin.left;
                    float w0 = width + margin.horizontal;
                    foreach (GUILayoutEntry child in entries)
                    {
                        RectOffset m = child.margin;
                        PlaceAcross(child, x0 + m.left, w0 - m.horizontal, true);
                    }
                }
                return;
            }
            if (!StyleIsNone)
            {
                float padL = pad.left, padR = pad.right;
                if (entries.Count != 0)
                {
                    padL = Math.Max(padL, entries[0].margin.left);
                    padR = Math.Max(padR, entries[entries.Count - 1].margin.right);
                }
                x += padL;
                width -= padL + padR;
            }
            float avail = width - spacing * (entries.Count - 1);
            float t = 0;
            if (childrenMinWidth != childrenMaxWidth)
                t = Mathf.Clamp((avail - childrenMinWidth) / (childrenMaxWidth - childrenMinWidth), 0, 1);
            float extra = 0;
            if (avail > childrenMaxWidth && stretchSumX > 0)
                extra = (avail - childrenMaxWidth) / stretchSumX;
            int lastMargin = 0;
            bool first = true;
            foreach (GUILayoutEntry child in entries)
            {
                float w = Mathf.Lerp(child.minWidth, child.maxWidth, t) + extra * child.stretchWidth;
                if (!IsSpace(child))
                {
                    RectOffset m = child.margin;
                    int ml = 0;
                    if (first)
                        first = false;
                    else
                        ml = m.left;
                    x += Math.Max(ml, lastMargin);
                    lastMargin = m.right;
                }
                child.SetHorizontal(Mathf.Round(x), Mathf.Round(w));
                x += w + spacing;
            }
        }

        // A child across the group's axis: clamped to its range unless it stretches that way.
        static void PlaceAcross(GUILayoutEntry child, float position, float size, bool horizontal)
        {
            if (horizontal)
            {
                if (child.stretchWidth == 0)
                    size = Mathf.Clamp(size, child.minWidth, child.maxWidth);
                child.SetHorizontal(position, size);
            }
            else
            {
                if (child.stretchHeight == 0)
                    size = Mathf.Clamp(size, child.minHeight, child.maxHeight);
                child.SetVertical(position, size);
            }
        }

        public override void CalcHeight()
        {
            RectOffset pad = style.padding;
            if (entries.Count == 0)
            {
                minHeight = maxHeight = pad.vertical;
                return;
            }
            childrenMinHeight = childrenMaxHeight = 0;
            stretchSumY = 0;
            int top = 0, bottom = 0;
            if (!isVertical)
            {
                bool first = true;
                foreach (GUILayoutEntry child in entries)
                {
                    child.CalcHeight();
                    RectOffset m = child.margin;
                    if (!IsSpace(child))
                    {
                        int mt = m.top, mb = m.bottom;
                        if (first)
                        {
                            top = mt;
                            bottom = mb;
                            first = false;
                        }
                        else
                        {
                            top = Math.Min(top, mt);
                            bottom = Math.Min(bottom, mb);
                        }
                        childrenMinHeight = Math.Max(child.minHeight, childrenMinHeight);
                        childrenMaxHeight = Math.Max(child.maxHeight, childrenMaxHeight);
                    }
                    stretchSumY += child.stretchHeight;
                }
            }
            else
            {
                int lastMargin = 0;
                bool first = true;
                foreach (GUILayoutEntry child in entries)
                {
                    child.CalcHeight();
                    RectOffset m = child.margin;
                    if (IsSpace(child))
                    {
                        childrenMinHeight += child.minHeight;
                        childrenMaxHeight += child.maxHeight;
                    }
                    else
                    {
                        int gap = 0;
                        if (first)
                            first = false;
                        else
                            gap = Math.Max(m.top, lastMargin);
                        childrenMinHeight += child.minHeight + spacing + gap;
                        childrenMaxHeight += child.maxHeight + spacing + gap;
                        lastMargin = m.bottom;
                    }
                    stretchSumY += child.stretchHeight;
                }
                childrenMinHeight -= spacing;
                childrenMaxHeight -= spacing;
                top = entries[0].margin.top;
                bottom = lastMargin;
            }
            float padT, padB;
            if (StyleIsNone && !widthFromOptions)
            {
                groupMargin.top = top;
                groupMargin.bottom = bottom;
                padT = padB = 0;
            }
            else
            {
                padT = Math.Max(pad.top, top);
                padB = Math.Max(pad.bottom, bottom);
            }
            FinishAxis(ref minHeight, ref maxHeight, ref stretchHeight, childrenMinHeight, childrenMaxHeight, padT + padB, stretchSumY,
                       style.stretchHeight, style.fixedHeight);
        }

        public override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            if (entries.Count == 0)
                return;
            if (localCoords)
                y = 0;
            RectOffset pad = style.padding;
            if (!isVertical)
            {
                if (!StyleIsNone)
                {
                    foreach (GUILayoutEntry child in entries)
                    {
                        RectOffset m = child.margin;
                        float topM = Math.Max(m.top, pad.top);
                        PlaceAcross(child, y + topM, height - Math.Max(m.bottom, pad.bottom) - topM, false);
                    }
                }
                else
                {
                    float y0 = y - margin.top;
                    float h0 = height + margin.vertical;
                    foreach (GUILayoutEntry child in entries)
                    {
                        RectOffset m = child.margin;
                        PlaceAcross(child, y0 + m.top, h0 - m.vertical, false);
                    }
                }
                return;
            }
            if (!StyleIsNone)
            {
                float padT = Math.Max(pad.top, entries[0].margin.top);
                float padB = Math.Max(pad.bottom, entries[entries.Count - 1].margin.bottom);
                y += padT;
                height -= padT + padB;
            }
            float avail = height - spacing * (entries.Count - 1);
            float t = 0;
            if (childrenMinHeight != childrenMaxHeight)
                t = Mathf.Clamp((avail - childrenMinHeight) / (childrenMaxHeight - childrenMinHeight), 0, 1);
            float extra = 0;
            if (avail > childrenMaxHeight && stretchSumY > 0)
                extra = (avail - childrenMaxHeight) / stretchSumY;
            int lastMargin = 0;
            bool first = true;
            foreach (GUILayoutEntry child in entries)
            {
                float h = Mathf.Lerp(child.minHeight, child.maxHeight, t) + extra * child.stretchHeight;
                if (!IsSpace(child))
                {
                    RectOffset m = child.margin;
                    int mt = 0;
                    if (first)
                        first = false;
                    else
                        mt = m.top;
                    y += Math.Max(mt, lastMargin);
                    lastMargin = m.bottom;
                }
                child.SetVertical(Mathf.Round(y), Mathf.Round(h));
                y += h + spacing;
            }
        }

        public override string ToString()
        {
            string text = Spaces(indent) + base.ToString() + " Margins: " + childrenMinHeight + " {\n";
            indent += 4;
            foreach (GUILayoutEntry child in entries)
                text += child.ToString() + "\n";
            text += Spaces(indent - 4) + "}";
            indent -= 4;
            return text;
        }
    }
}
