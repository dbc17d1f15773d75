// A value between a minimum and a maximum, shown by a fill stretched to it
// (or a filled image's amount) and a handle placed at it; a press jumps the
// value to the pointer unless it lands on the handle, which is then dragged
// by the point where it was grabbed.
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class Slider : SelectableControl, IDragHandler, IInitializePotentialDragHandler, ICanvasElement
    {
        [SerializeField] RectTransform m_FillRect;
        [SerializeField] RectTransform m_HandleRect;
        [SerializeField] SliderEvent m_ValueChanged = new SliderEvent();
        [SerializeField] SliderDirection m_Direction = SliderDirection.LeftToRight;
        [SerializeField] float m_MinValue;
        [SerializeField] float m_MaxValue = 1f;
        [SerializeField] bool m_WholeNumbers;
        [SerializeField] float m_Value = 1f;

        Image m_FillImage;
        Transform m_FillTransform;
        RectTransform m_FillContainerRect;
        Transform m_HandleTransform;
        RectTransform m_HandleContainerRect;
        Vector2 m_Offset = Vector2.zero;

        protected Slider() {}

        public RectTransform fillRect
        {
            get { return m_FillRect; }
            set
            {
                if (m_FillRect == value)
                    return;
                m_FillRect = value;
                CacheReferences();
                PlaceVisuals();
            }
        }

        public RectTransform handleRect
        {
            get { return m_HandleRect; }
            set
            {
                if (m_HandleRect == value)
                    return;
                m_HandleRect = value;
                CacheReferences();
                PlaceVisuals();
            }
        }

        public SliderDirection direction
        {
            get { return m_Direction; }
            set
            {
                if (m_Direction == value)
                    return;
                m_Direction = value;
                PlaceVisuals();
            }
        }

        public float minValue
        {
            get { return m_MinValue; }
            set
            {
                if (m_MinValue == value)
                    return;
                m_MinValue = value;
                Set(m_Value);
                PlaceVisuals();
            }
        }

        public float maxValue
        {
            get { return m_MaxValue; }
            set
            {
                if (m_MaxValue == value)
                    return;
                m_MaxValue = value;
                Set(m_Value);
                PlaceVisuals();
            }
        }

        public bool wholeNumbers
        {
            get { return m_WholeNumbers; }
            set
            {
                if (m_WholeNumbers == value)
                    return;
                m_WholeNumbers = value;
                Set(m_Value);
                PlaceVisuals();
            }
        }

        public float value
        {
            get { return m_WholeNumbers ? Mathf.Round(m_Value) : m_Value; }
            set { Set(value); }
        }

        public float normalizedValue
        {
            get
            {
                if (Mathf.Approximately(m_MinValue, m_MaxValue))
                    return 0f;
                return Mathf.InverseLerp(m_MinValue, m_MaxValue, value);
            }
            set { this.value = Mathf.Lerp(m_MinValue, m_MaxValue, value); }
        }

        public SliderEvent valueChanged { get { return m_ValueChanged; } set { m_ValueChanged = value; } }

        public float stepSize { get { return m_WholeNumbers ? 1f : (m_MaxValue - m_MinValue) * 0.1f; } }

        ControlAxis axis
        {
            get { return m_Direction == SliderDirection.LeftToRight || m_Direction == SliderDirection.RightToLeft ? ControlAxis.Horizontal : ControlAxis.Vertical; }
        }

        bool isReversed { get { return m_Direction == SliderDirection.RightToLeft || m_Direction == SliderDirection.TopToBottom; } }

        Transform ICanvasElement.transform { get { return transform; } }

        public virtual bool IsGone() { return IsDestroyed(); }

        public virtual void RebuildPhase(CanvasUpdatePhase phase) {}

        protected override void OnEnable()
        {
            base.OnEnable();
            CacheReferences();
            Set(m_Value, false);
            PlaceVisuals();
        }

        protected override void OnRectTransformDimensionsChange() { PlaceVisuals(); }

        void Set(float input) { Set(input, true); }

        void Set(float input, bool notify)
        {
            float next = Mathf.Clamp(input, m_MinValue, m_MaxValue);
            if (m_WholeNumbers)
                next = Mathf.Round(next);
            if (m_Value == next)
                return;
            m_Value = next;
            PlaceVisuals();
            if (notify)
                m_ValueChanged.Invoke(next);
        }

        void CacheReferences()
        {
            if (m_FillRect != null)
            {
                m_FillTransform = m_FillRect.transform;
                m_FillImage = m_FillRect.GetComponent<Image>();
                if (m_FillTransform.parent != null)
                    m_FillContainerRect = m_FillTransform.parent.GetComponent<RectTransform>();
            }
            else
            {
                m_FillContainerRect = null;
                m_FillImage = null;
            }
            if (m_HandleRect != null)
            {
                m_HandleTransform = m_HandleRect.transform;
                if (m_HandleTransform.parent != null)
                    m_HandleContainerRect = m_HandleTransform.parent.GetComponent<RectTransform>();
            }
            else
            {
                m_HandleContainerRect = null;
            }
        }

        void PlaceVisuals()
        {
            float n = normalizedValue;
            int a = (int)axis;
            if (m_FillContainerRect != null)
            {
                Vector2 anchorMin = Vector2.zero;
                Vector2 anchorMax = Vector2.one;
                if (m_FillImage != null && m_FillImage.type == ImageType.Filled)
                    m_FillImage.fillAmount = n;
                else if (isReversed)
                    anchorMin[a] = 1f - n;
                else
                    anchorMax[a] = n;
                m_FillRect.anchorMin = anchorMin;
                m_FillRect.anchorMax = anchorMax;
            }
            if (m_HandleContainerRect != null)
            {
                Vector2 anchorMin = Vector2.zero;
                Vector2 anchorMax = Vector2.one;
                anchorMin[a] = anchorMax[a] = isReversed ? 1f - n : n;
                m_HandleRect.anchorMin = anchorMin;
                m_HandleRect.anchorMax = anchorMax;
            }
        }

        bool CanDrag(PointerEventData eventData) { return IsActive() && AcceptsInput() && eventData.button == PointerButton.Left; }

        void DragTo(PointerEventData eventData, Camera camera)
        {
            RectTransform clickRect = (object)m_HandleContainerRect != null ? m_HandleContainerRect : m_FillContainerRect;
            if (clickRect == null)
                return;
            int a = (int)axis;
            Vector2 size = clickRect.rect.size;
            if (!(size[a] > 0f))
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointInRectangle(clickRect, eventData.position, camera, out local))
                return;
            local -= clickRect.rect.position;
            float f = Mathf.Clamp01((local - m_Offset)[a] / size[a]);
            normalizedValue = isReversed ? 1f - f : f;
        }

        // A press on the handle keeps the value and remembers where the handle
        // was grabbed (in its own space, from its pivot).
        public override void OnPointerDown(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            base.OnPointerDown(eventData);
            m_Offset = Vector2.zero;
            if (m_HandleContainerRect != null &&
                RectTransformUtility.RectangleContainsScreenPoint(m_HandleRect, eventData.position, eventData.enterCamera))
            {
                Vector2 local;
                if (RectTransformUtility.ScreenPointToLocalPointInRectangle(m_HandleRect, eventData.position, eventData.pressCamera, out local))
                    m_Offset = local;
                return;
            }
            DragTo(eventData, eventData.pressCamera);
        }

        public virtual void OnDrag(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            DragTo(eventData, eventData.pressCamera);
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

        // With automatic navigation, moves along the slider's own axis change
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

        public void SetDirection(SliderDirection newDirection, bool includeRectLayouts)
        {
            ControlAxis oldAxis = axis;
            bool oldReversed = isReversed;
            direction = newDirection;
            if (includeRectLayouts)
                AxisStepNavigation.FlipLayouts(transform as RectTransform, oldAxis, oldReversed, axis, isReversed);
        }
    }
}
