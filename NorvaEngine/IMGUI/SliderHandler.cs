// The logic behind every slider and scrollbar thumb: one GUI event handled for
// one control, the new value returned. Pressing the thumb drags it; pressing
// the track jumps the thumb to the pointer, or pages by 90% of the visible
// size while held (first repeat after 250 ms, then every 30 ms). Thin thumbs
// are hit within 12 pixels; start may lie above end.
namespace NorvaEngine
{
    public struct SliderHandler
    {
        const float kMinimumHitSize = 12f;
        const double kFirstRepeatMilliseconds = 250;
        const double kRepeatMilliseconds = 30;

        readonly Rect rect;
        readonly float value;
        readonly float visibleSize;
        readonly float rangeStart;
        readonly float rangeEnd;
        readonly GUIStyle trackStyle;
        readonly GUIStyle thumbStyle;
        readonly bool horizontal;
        readonly int controlId;

        public SliderHandler(Rect rect, float value, float visibleSize, float rangeStart, float rangeEnd, GUIStyle trackStyle,
                             GUIStyle thumbStyle, bool horizontal, int controlId)
        {
            this.rect = rect;
            this.value = value;
            this.visibleSize = visibleSize;
            this.rangeStart = rangeStart;
            this.rangeEnd = rangeEnd;
            this.trackStyle = trackStyle;
            this.thumbStyle = thumbStyle;
            this.horizontal = horizontal;
            this.controlId = controlId;
        }

        public float Handle()
        {
            if (trackStyle == null || thumbStyle == null)
                return value;
            switch (EventTypeForControl())
            {
                case EventType.MouseDown: return HandlePress();
                case EventType.MouseUp: return HandleRelease();
                case EventType.MouseDrag: return HandleDrag();
                case EventType.Repaint: return HandleRepaint();
            }
            return value;
        }

        float HandlePress()
        {
            if (!rect.Contains(CurrentEvent().mousePosition) || IsEmptyRange())
                return value;
            GUI.scrollTroughSide = 0;
            GUIUtility.hotControl = controlId;
            CurrentEvent().Use();
            if (ThumbHitRect().Contains(CurrentEvent().mousePosition))
            {
                BeginDrag(ClampedValue());
                return value;
            }
            GUI.changed = true;
            if (CanPage())
            {
                GetDragState().dragging = false;
                GUI.nextScrollStepTime = LocalClock.now.AddMilliseconds(kFirstRepeatMilliseconds);
                GUI.scrollTroughSide = PointerSideOfThumb();
                return PagedValue();
            }
            float atPointer = ValueAtPointer();
            BeginDrag(atPointer);
            return Clamp(atPointer);
        }

        float HandleDrag()
        {
            if (GUIUtility.hotControl != controlId)
                return value;
            SliderDragState state = GetDragState();
            if (!state.dragging)
                return value;
            GUI.changed = true;
            CurrentEvent().Use();
            return Clamp(state.startValue + (PointerOffset() - state.startOffset) / PixelsPerValue());
        }

        float HandleRelease()
        {
            if (GUIUtility.hotControl == controlId)
            {
                CurrentEvent().Use();
                GUIUtility.hotControl = 0;
            }
            return value;
        }

        float HandleRepaint()
        {
            trackStyle.Draw(rect, GUIContent.none, controlId);
            thumbStyle.Draw(ThumbRect(), GUIContent.none, controlId);
            Vector2 pointer = CurrentEvent().mousePosition;
            if (GUIUtility.hotControl != controlId || !rect.Contains(pointer) || IsEmptyRange())
                return value;
            if (ThumbRect().Contains(pointer))
            {
                // Paging stops once the thumb has reached the pointer.
                if (GUI.scrollTroughSide != 0)
                    GUIUtility.hotControl = 0;
                return value;
            }
            GUI.InternalRepaintEditorWindow();
            System.DateTime now = LocalClock.now;
            if (now < GUI.nextScrollStepTime)
                return value;
            if (PointerSideOfThumb() != GUI.scrollTroughSide)
                return value;
            GUI.nextScrollStepTime = now.AddMilliseconds(kRepeatMilliseconds);
            if (CanPage())
            {
                GetDragState().dragging = false;
                GUI.changed = true;
                return PagedValue();
            }
            return ClampedValue();
        }

        static Event CurrentEvent() { return Event.current; }

        EventType EventTypeForControl() { return CurrentEvent().GetTypeForControl(controlId); }

        bool IsEmptyRange() { return rangeStart == rangeEnd; }

        bool CanPage() { return visibleSize != 0f && GUI.usePageScrollbars; }

        float LowestValue() { return Mathf.Min(rangeStart, rangeEnd); }

        float HighestValue() { return Mathf.Max(rangeStart, rangeEnd) - visibleSize; }

        float Clamp(float v) { return Mathf.Clamp(v, LowestValue(), HighestValue()); }

        float ClampedValue() { return Clamp(value); }

        float PointerOffset()
        {
            Vector2 pointer = CurrentEvent().mousePosition;
            return horizontal ? pointer.x - rect.x : pointer.y - rect.y;
        }

        float ThumbSize()
        {
            if (horizontal)
                return thumbStyle.fixedWidth != 0f ? thumbStyle.fixedWidth : thumbStyle.padding.horizontal;
            return thumbStyle.fixedHeight != 0f ? thumbStyle.fixedHeight : thumbStyle.padding.vertical;
        }

        float PixelsPerValue()
        {
            if (horizontal)
                return (rect.width - trackStyle.padding.horizontal - ThumbSize()) / (rangeEnd - rangeStart);
            return (rect.height - trackStyle.padding.vertical - ThumbSize()) / (rangeEnd - rangeStart);
        }

        Rect ThumbRect() { return horizontal ? HorizontalThumbRect() : VerticalThumbRect(); }

        Rect ThumbHitRect()
        {
            Rect hit = ThumbRect();
            if (hit.width < kMinimumHitSize)
            {
                hit.x -= (kMinimumHitSize - hit.width) * 0.5f;
                hit.width = kMinimumHitSize;
            }
            if (hit.height < kMinimumHitSize)
            {
                hit.y -= (kMinimumHitSize - hit.height) * 0.5f;
                hit.height = kMinimumHitSize;
            }
            return hit;
        }

        int PointerSideOfThumb()
        {
            Vector2 pointer = CurrentEvent().mousePosition;
            Rect thumb = ThumbRect();
            float along = horizontal ? pointer.x : pointer.y;
            return along > (horizontal ? thumb.x : thumb.y) ? 1 : -1;
        }

        float ThumbFarEdge()
        {
            Rect thumb = ThumbRect();
            return horizontal ? thumb.xMax - rect.x : thumb.yMax - rect.y;
        }

        float PagedValue()
        {
            float direction = (rangeEnd >= rangeStart || float.IsNaN(rangeStart) || float.IsNaN(rangeEnd)) ? 1f : -1f;
            float step = visibleSize * direction * 0.9f;
            return Clamp(PointerOffset() > ThumbFarEdge() ? value + step : value - step);
        }

        float ValueAtPointer()
        {
            Rect thumb = ThumbRect();
            float half = (horizontal ? thumb.width : thumb.height) * 0.5f;
            return (PointerOffset() - half) / PixelsPerValue() + rangeStart - visibleSize * 0.5f;
        }

        Rect HorizontalThumbRect()
        {
            float k = PixelsPerValue();
            RectOffset p = trackStyle.padding;
            if (rangeStart < rangeEnd)
                return new Rect((ClampedValue() - rangeStart) * k + rect.x + p.left, rect.y + p.top, visibleSize * k + ThumbSize(),
                                rect.height - p.vertical);
            return new Rect((ClampedValue() + visibleSize - rangeStart) * k + rect.x + p.left, rect.y, visibleSize * -k + ThumbSize(),
                            rect.height);
        }

        Rect VerticalThumbRect()
        {
            float k = PixelsPerValue();
            RectOffset p = trackStyle.padding;
            if (rangeStart < rangeEnd)
                return new Rect(rect.x + p.left, (ClampedValue() - rangeStart) * k + rect.y + p.top, rect.width - p.horizontal,
                                visibleSize * k + ThumbSize());
            return new Rect(rect.x + p.left, (ClampedValue() + visibleSize - rangeStart) * k + rect.y + p.top, rect.width - p.horizontal,
                            visibleSize * -k + ThumbSize());
        }

        SliderDragState GetDragState() { return (SliderDragState)GUIUtility.GetStateObject(typeof(SliderDragState), controlId); }

        void BeginDrag(float startValue)
        {
            SliderDragState state = GetDragState();
            state.startOffset = PointerOffset();
            state.startValue = startValue;
            state.dragging = true;
        }
    }
}
