// The layout group of a scroll view: its content keeps its own size range,
// the group itself may shrink to 32 pixels, and where the content does not
// fit, the view is as large as the content and a scrollbar takes room.
namespace NorvaEngine
{
    public sealed class ScrollGroup : GUILayoutGroup
    {
        public GUIStyle horizontalScrollbar;
        public GUIStyle verticalScrollbar;
        public float contentMinWidth;
        public float contentMaxWidth;
        public float contentMinHeight;
        public float contentMaxHeight;
        public float viewWidth;
        public float viewHeight;
        public bool allowHorizontalScroll = true;
        public bool allowVerticalScroll = true;
        public bool needsHorizontalScrollbar;
        public bool needsVerticalScrollbar;

        const float kMinimumSize = 32;

        public ScrollGroup() { }

        public override void CalcWidth()
        {
            float savedMin = minWidth, savedMax = maxWidth;
            if (allowHorizontalScroll)
                minWidth = maxWidth = 0;
            base.CalcWidth();
            contentMinWidth = minWidth;
            contentMaxWidth = maxWidth;
            if (!allowHorizontalScroll)
                return;
            if (minWidth > kMinimumSize)
                minWidth = kMinimumSize;
            if (savedMin != 0)
                minWidth = savedMin;
            if (savedMax != 0)
            {
                maxWidth = savedMax;
                stretchWidth = 0;
            }
        }

        public override void SetHorizontal(float x, float width)
        {
            float avail = width;
            if (needsVerticalScrollbar)
                avail -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
            if (allowHorizontalScroll && avail < contentMinWidth)
            {
                needsHorizontalScrollbar = true;
                minWidth = contentMinWidth;
                maxWidth = contentMaxWidth;
                base.SetHorizontal(x, contentMinWidth);
                rect.width = width;
                viewWidth = contentMinWidth;
                return;
            }
            needsHorizontalScrollbar = false;
            if (allowHorizontalScroll)
            {
                minWidth = contentMinWidth;
                maxWidth = contentMaxWidth;
            }
            base.SetHorizontal(x, avail);
            rect.width = width;
            viewWidth = avail;
        }

        public override void CalcHeight()
        {
            float savedMin = minHeight, savedMax = maxHeight;
            if (allowVerticalScroll)
                minHeight = maxHeight = 0;
            base.CalcHeight();
            contentMinHeight = minHeight;
            contentMaxHeight = maxHeight;
            if (needsHorizontalScrollbar)
            {
                float bar = horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                minHeight += bar;
                maxHeight += bar;
            }
            if (!allowVerticalScroll)
                return;
            if (minHeight > kMinimumSize)
                minHeight = kMinimumSize;
            if (savedMin != 0)
                minHeight = savedMin;
            if (savedMax != 0)
            {
                maxHeight = savedMax;
                stretchHeight = 0;
            }
        }

        public override void SetVertical(float y, float height)
        {
            float avail = height;
            if (needsHorizontalScrollbar)
                avail -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
            if (allowVerticalScroll && avail < contentMinHeight)
            {
                if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
                {
                    // The vertical bar narrows the view, which may wrap text to a new height.
                    viewWidth = rect.width - verticalScrollbar.fixedWidth - verticalScrollbar.margin.left;
                    if (viewWidth < contentMinWidth)
                        viewWidth = contentMinWidth;
                    float width = rect.width;
                    SetHorizontal(rect.x, viewWidth);
                    CalcHeight();
                    rect.width = width;
                }
                float savedMin = minHeight, savedMax = maxHeight;
                minHeight = contentMinHeight;
                maxHeight = contentMaxHeight;
                base.SetVertical(y, contentMinHeight);
                minHeight = savedMin;
                maxHeight = savedMax;
                rect.height = height;
                viewHeight = contentMinHeight;
                return;
            }
            if (allowVerticalScroll)
            {
                minHeight = contentMinHeight;
                maxHeight = contentMaxHeight;
            }
            base.SetVertical(y, avail);
            rect.height = height;
            viewHeight = avail;
        }
    }
}
