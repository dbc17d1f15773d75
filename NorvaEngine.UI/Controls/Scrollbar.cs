// A handle sliding along a track: the value places it, the size gives its
// length; a drag moves it, a held press on the track pages towards the
// pointer, and moves along its axis step the value.
using System.Collections;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class Scrollbar : SelectableControl, IBeginDragHandler, IDragHandler, IInitializePotentialDragHandler, ICanvasElement
    {
        [SerializeField] RectTransform m_HandleRect;
        [SerializeField] ScrollbarEvent m_ValueChanged = new ScrollbarEvent();
        [SerializeField] ScrollbarDirection m_Direction = ScrollbarDirection.LeftToRight;
        [SerializeField] float m_Value = 1f;
        [SerializeField] float m_Size = 0.2f;
        [SerializeField] int m_NumberOfSteps;

        RectTransform m_ContainerRect;
        Coroutine m_RepeatRoutine;
        Vector2 m_Offset = Vector2.zero;
        bool m_PressedNotDragging;

        protected Scrollbar() {}

        public RectTransform handleRect
        {
            get { return m_HandleRect; }
            set
            {
                if (m_HandleRect == value)
                    return;
                m_HandleRect = value;
                CacheReferences();
                PlaceHandle();
            }
        }

        public ScrollbarDirection direction
        {
            get { return m_Direction; }
            set
            {
                if (m_Direction == value)
                    return;
                m_Direction = value;
                PlaceHandle();
            }
        }

        // Stored unstepped; read stepped, halves to even.
        public float value
        {
            get
            {
                if (m_NumberOfSteps < 2)
                    return m_Value;
                return Mathf.Round(m_Value * (m_NumberOfSteps - 1)) / (m_NumberOfSteps - 1);
            }
            set { Set(value); }
        }

        public float size
        {
            get { return m_Size; }
            set
            {
                float clamped = Mathf.Clamp01(value);
                if (m_Size == clamped)
                    return;
                m_Size = clamped;
                PlaceHandle();
            }
        }

        public int numberOfSteps
        {
            get { return m_NumberOfSteps; }
            set
            {
                if (m_NumberOfSteps == value)
                    return;
                m_NumberOfSteps = value;
                Set(m_Value);
                PlaceHandle();
            }
        }

        public ScrollbarEvent valueChanged { get { return m_ValueChanged; } set { m_ValueChanged = value; } }

        public float stepSize { get { return m_NumberOfSteps > 1 ? 1f / (m_NumberOfSteps - 1) : 0.1f; } }

        ControlAxis axis
        {
            get { return m_Direction == ScrollbarDirection.LeftToRight || m_Direction == ScrollbarDirection.RightToLeft ? ControlAxis.Horizontal : ControlAxis.Vertical; }
        }

        bool isReversed { get { return m_Direction == ScrollbarDirection.RightToLeft || m_Direction == ScrollbarDirection.TopToBottom; } }

        Transform ICanvasElement.transform { get { return transform; } }

        public virtual bool IsGone() { return IsDestroyed(); }

        public virtual void RebuildPhase(CanvasUpdatePhase phase) {}

        protected override void OnEnable()
        {
            base.OnEnable();
            CacheReferences();
            Set(m_Value, false);
            PlaceHandle();
        }

        protected override void OnRectTransformDimensionsChange() { PlaceHandle(); }

        void Set(float input) { Set(input, true); }

        // Compared with the value stored before, so a set that keeps the
        // stepped value still notifies unless the stored value was that step.
        void Set(float input, bool notify)
        {
            float old = m_Value;
            m_Value = Mathf.Clamp01(input);
            if (old == value)
                return;
            PlaceHandle();
            if (notify)
                m_ValueChanged.Invoke(value);
        }

        void CacheReferences()
        {
            if (m_HandleRect != null && m_HandleRect.parent != null)
                m_ContainerRect = m_HandleRect.parent.GetComponent<RectTransform>();
            else
                m_ContainerRect = null;
        }

        void PlaceHandle()
        {
            if (m_ContainerRect == null)
                return;
            Vector2 anchorMin = Vector2.zero;
            Vector2 anchorMax = Vector2.one;
            float movement = value * (1f - m_Size);
            int a = (int)axis;
            if (isReversed)
            {
                anchorMin[a] = 1f - movement - m_Size;
                anchorMax[a] = 1f - movement;
            }
            else
            {
                anchorMin[a] = movement;
                anchorMax[a] = movement + m_Size;
            }
            m_HandleRect.anchorMin = anchorMin;
            m_HandleRect.anchorMax = anchorMax;
        }

        bool CanDrag(PointerEventData eventData) { return IsActive() && AcceptsInput() && eventData.button == PointerButton.Left; }

        public virtual void OnBeginDrag(PointerEventData eventData)
        {
            m_PressedNotDragging = false;
            if (!CanDrag(eventData) || m_ContainerRect == null)
                return;
            m_Offset = Vector2.zero;
            Vector2 local;
            if (RectTransformUtility.RectangleContainsScreenPoint(m_HandleRect, eventData.position, eventData.enterCamera) &&
                RectTransformUtility.ScreenPointToLocalPointInRectangle(m_HandleRect, eventData.position, eventData.pressCamera, out local))
                m_Offset = local - m_HandleRect.rect.center;
        }

        public virtual void OnDrag(PointerEventData eventData)
        {
            if (!CanDrag(eventData) || m_ContainerRect == null)
                return;
            DragTo(eventData);
        }

        void DragTo(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left || m_ContainerRect == null)
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointInRectangle(m_ContainerRect, eventData.position, eventData.pressCamera, out local))
                return;
            Vector2 rel = local - m_Offset - m_ContainerRect.rect.position;
            Vector2 corner = rel - (m_HandleRect.rect.size - m_HandleRect.sizeDelta) * 0.5f;
            float track = axis == ControlAxis.Horizontal ? m_ContainerRect.rect.width : m_ContainerRect.rect.height;
            float remaining = track * (1f - m_Size);
            if (remaining <= 0f)
                return;
            switch (m_Direction)
            {
                case ScrollbarDirection.LeftToRight: Set(corner.x / remaining); break;
                case ScrollbarDirection.RightToLeft: Set(1f - corner.x / remaining); break;
                case ScrollbarDirection.BottomToTop: Set(corner.y / remaining); break;
                case ScrollbarDirection.TopToBottom: Set(1f - corner.y / remaining); break;
            }
        }

        public override void OnPointerDown(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            base.OnPointerDown(eventData);
            m_PressedNotDragging = true;
            m_RepeatRoutine = StartCoroutine(PageRepeatRoutine(eventData));
        }

        // Pages by the handle size once a frame towards the pointer while the
        // press is held off the handle and no drag has begun.
        IEnumerator PageRepeatRoutine(PointerEventData eventData)
        {
            while (m_PressedNotDragging)
            {
                Vector2 local;
                if (!RectTransformUtility.RectangleContainsScreenPoint(m_HandleRect, eventData.position, eventData.enterCamera) &&
                    RectTransformUtility.ScreenPointToLocalPointInRectangle(m_HandleRect, eventData.position, eventData.pressCamera, out local))
                {
                    float along = axis == ControlAxis.Horizontal ? local.x : local.y;
                    if (along < 0f)
                        value -= m_Size;
                    else
                        value += m_Size;
                }
                yield return new WaitForEndOfFrame();
            }
            Coroutine running = m_RepeatRoutine;
            m_RepeatRoutine = null;
            if (running != null)
                StopCoroutine(running);
        }

        public override void OnPointerUp(PointerEventData eventData)
        {
            base.OnPointerUp(eventData);
            m_PressedNotDragging = false;
        }

        public virtual void OnInitializePotentialDrag(PointerEventData eventData) { eventData.applyDragThreshold = false; }

        public override void OnMove(MoveEventData eventData)
        {
            int step = IsActive() && AcceptsInput() ? AxisStepNavigation.StepFor(this, eventData.direction, axis, isReversed) : 0;
            if (step == 0)
                base.OnMove(eventData);
            else
                Set(step > 0 ? value + stepSize : value - stepSize);
        }

        // With automatic navigation, moves along the scrollbar's own axis change
        // its value instead of leaving it.
        public override SelectableControl NeighbourLeft()
        {
            return AxisStepNavigation.HoldsMovesAlong(this, axis, ControlAxis.Horizontal) ? null : base.NeighbourLeft();
        }

        public override SelectableControl NeighbourRight()
        {
            return AxisStepNavigation.HoldsMovesAlong(this, axis, ControlAxis.Horizontal) ? null : base.NeighbourRight();
        }

        public override SelectableControl NeighbourUp()
        {
            return AxisStepNavigation.HoldsMovesAlong(this, axis, ControlAxis.Vertical) ? null : base.NeighbourUp();
        }

        public override SelectableControl NeighbourDown()
        {
            return AxisStepNavigation.HoldsMovesAlong(this, axis, ControlAxis.Vertical) ? null : base.NeighbourDown();
        }

        public void SetDirection(ScrollbarDirection newDirection, bool includeRectLayouts)
        {
            ControlAxis oldAxis = axis;
            bool oldReversed = isReversed;
            direction = newDirection;
            if (includeRectLayouts)
                AxisStepNavigation.FlipLayouts(transform as RectTransform, oldAxis, oldReversed, axis, isReversed);
        }
    }
}
