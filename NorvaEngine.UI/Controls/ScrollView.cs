// Lets a content rect larger than the view be dragged, flicked and wheel
// scrolled inside it: kept in by a movement rule, coasting with inertia,
// springing back when pulled past an edge, and driving two scrollbars both
// ways. Time is unscaled, so scrolling works at a time scale of 0.
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class ScrollView : UIBehaviourBase, IBeginDragHandler, IInitializePotentialDragHandler, IDragHandler, IEndDragHandler,
                              IScrollHandler, ICanvasElement
    {
        [SerializeField] RectTransform m_Content;
        [SerializeField] Scrollbar m_HorizontalScrollbar;
        [SerializeField] Scrollbar m_VerticalScrollbar;
        [SerializeField] ScrollPositionEvent m_ValueChanged = new ScrollPositionEvent();
        [SerializeField] bool m_Horizontal = true;
        [SerializeField] bool m_Vertical = true;
        [SerializeField] ContentMovement m_MovementType = ContentMovement.Elastic;
        [SerializeField] float m_Elasticity = 0.1f;
        [SerializeField] bool m_Inertia = true;
        [SerializeField] float m_DecelerationRate = 0.135f;
        [SerializeField] float m_ScrollSensitivity = 1f;

        RectTransform m_ViewRect;
        readonly Vector3[] m_Corners = new Vector3[4];
        Vector2 m_DragStartCursor = Vector2.zero;
        Vector2 m_DragStartContentPos = Vector2.zero;
        Bounds m_ContentBounds;
        Bounds m_ViewBounds;
        Vector2 m_Velocity;
        bool m_Dragging;
        Vector2 m_PrevPosition = Vector2.zero;
        Bounds m_PrevContentBounds;
        Bounds m_PrevViewBounds;
        bool m_LayoutBuilt;

        protected ScrollView() {}

        public RectTransform content { get { return m_Content; } set { m_Content = value; } }
        public bool horizontal { get { return m_Horizontal; } set { m_Horizontal = value; } }
        public bool vertical { get { return m_Vertical; } set { m_Vertical = value; } }
        public ContentMovement movementType { get { return m_MovementType; } set { m_MovementType = value; } }
        public float elasticity { get { return m_Elasticity; } set { m_Elasticity = value; } }
        public bool inertia { get { return m_Inertia; } set { m_Inertia = value; } }
        public float decelerationRate { get { return m_DecelerationRate; } set { m_DecelerationRate = value; } }
        public float scrollSensitivity { get { return m_ScrollSensitivity; } set { m_ScrollSensitivity = value; } }
        public ScrollPositionEvent valueChanged { get { return m_ValueChanged; } set { m_ValueChanged = value; } }
        public Vector2 velocity { get { return m_Velocity; } set { m_Velocity = value; } }

        public Scrollbar horizontalScrollbar
        {
            get { return m_HorizontalScrollbar; }
            set
            {
                if (m_HorizontalScrollbar != null)
                    m_HorizontalScrollbar.valueChanged.RemoveListener(SetHorizontalNormalizedPosition);
                m_HorizontalScrollbar = value;
                if (m_HorizontalScrollbar != null)
                    m_HorizontalScrollbar.valueChanged.AddListener(SetHorizontalNormalizedPosition);
            }
        }

        public Scrollbar verticalScrollbar
        {
            get { return m_VerticalScrollbar; }
            set
            {
                if (m_VerticalScrollbar != null)
                    m_VerticalScrollbar.valueChanged.RemoveListener(SetVerticalNormalizedPosition);
                m_VerticalScrollbar = value;
                if (m_VerticalScrollbar != null)
                    m_VerticalScrollbar.valueChanged.AddListener(SetVerticalNormalizedPosition);
            }
        }

        protected RectTransform viewRect
        {
            get
            {
                if (m_ViewRect == null)
                    m_ViewRect = (RectTransform)transform;
                return m_ViewRect;
            }
        }

        public Vector2 normalizedPosition
        {
            get { return new Vector2(horizontalNormalizedPosition, verticalNormalizedPosition); }
            set
            {
                SetNormalizedPosition(value.x, 0);
                SetNormalizedPosition(value.y, 1);
            }
        }

        public float horizontalNormalizedPosition
        {
            get { return NormalizedPosition(0); }
            set { SetNormalizedPosition(value, 0); }
        }

        public float verticalNormalizedPosition
        {
            get { return NormalizedPosition(1); }
            set { SetNormalizedPosition(value, 1); }
        }

        void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
        void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

        public override bool IsActive() { return base.IsActive() && m_Content != null; }

        Transform ICanvasElement.transform { get { return transform; } }

        public virtual bool IsGone() { return IsDestroyed(); }

        public virtual void RebuildPhase(CanvasUpdatePhase phase)
        {
            if (phase != CanvasUpdatePhase.LayoutPost)
                return;
            UpdateBounds();
            UpdateScrollbars(Vector2.zero);
            RememberState();
            m_LayoutBuilt = true;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_HorizontalScrollbar != null)
                m_HorizontalScrollbar.valueChanged.AddListener(SetHorizontalNormalizedPosition);
            if (m_VerticalScrollbar != null)
                m_VerticalScrollbar.valueChanged.AddListener(SetVerticalNormalizedPosition);
            CanvasRebuildRegistry.QueueLayoutRebuild(this);
        }

        protected override void OnDisable()
        {
            CanvasRebuildRegistry.DequeueElement(this);
            if (m_HorizontalScrollbar != null)
                m_HorizontalScrollbar.valueChanged.RemoveListener(SetHorizontalNormalizedPosition);
            if (m_VerticalScrollbar != null)
                m_VerticalScrollbar.valueChanged.RemoveListener(SetVerticalNormalizedPosition);
            m_LayoutBuilt = false;
            base.OnDisable();
        }

        public virtual void StopMovement() { m_Velocity = Vector2.zero; }

        void EnsureLayoutBuilt()
        {
            if (!m_LayoutBuilt && !CanvasRebuildRegistry.InLayoutPass())
                Canvas.ForceUpdateCanvases();
        }

        public virtual void OnInitializePotentialDrag(PointerEventData eventData) { m_Velocity = Vector2.zero; }

        public virtual void OnBeginDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left || !IsActive())
                return;
            UpdateBounds();
            m_DragStartCursor = Vector2.zero;
            RectTransformUtility.ScreenPointToLocalPointInRectangle(viewRect, eventData.position, eventData.pressCamera, out m_DragStartCursor);
            m_DragStartContentPos = m_Content.anchoredPosition;
            m_Dragging = true;
        }

        public virtual void OnEndDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            m_Dragging = false;
        }

        // Clamped and elastic content first snaps to the edge; elastic content
        // then follows the pointer past it by the rubber-band amount.
        public virtual void OnDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left || !IsActive())
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointInRectangle(viewRect, eventData.position, eventData.pressCamera, out local))
                return;
            UpdateBounds();
            Vector2 position = m_DragStartContentPos + (local - m_DragStartCursor);
            Vector2 offset = OverflowOffset(position - m_Content.anchoredPosition);
            position += offset;
            if (m_MovementType == ContentMovement.Elastic)
            {
                if (offset.x != 0f)
                    position.x -= ElasticOffset(offset.x, m_ViewBounds.size.x);
                if (offset.y != 0f)
                    position.y -= ElasticOffset(offset.y, m_ViewBounds.size.y);
            }
            MoveContentTo(position);
        }

        public virtual void OnScroll(PointerEventData eventData)
        {
            if (!IsActive())
                return;
            EnsureLayoutBuilt();
            UpdateBounds();
            Vector2 delta = eventData.scrollDelta;
            delta.y *= -1f;
            if (m_Vertical && !m_Horizontal)
            {
                if (Mathf.Abs(delta.x) > Mathf.Abs(delta.y))
                    delta.y = delta.x;
                delta.x = 0f;
            }
            if (m_Horizontal && !m_Vertical)
            {
                if (Mathf.Abs(delta.y) > Mathf.Abs(delta.x))
                    delta.x = delta.y;
                delta.y = 0f;
            }
            Vector2 position = m_Content.anchoredPosition + delta * m_ScrollSensitivity;
            if (m_MovementType == ContentMovement.Clamped)
                position += OverflowOffset(position - m_Content.anchoredPosition);
            MoveContentTo(position);
            UpdateBounds();
        }

        protected virtual void MoveContentTo(Vector2 position)
        {
            Vector2 current = m_Content.anchoredPosition;
            if (!m_Horizontal)
                position.x = current.x;
            if (!m_Vertical)
                position.y = current.y;
            if (position != current)
            {
                m_Content.anchoredPosition = position;
                UpdateBounds();
            }
        }

        protected virtual void LateUpdate()
        {
            if (m_Content == null)
                return;
            EnsureLayoutBuilt();
            UpdateBounds();
            float dt = Time.unscaledDeltaTime;
            Vector2 offset = OverflowOffset(Vector2.zero);
            if (!m_Dragging && (offset != Vector2.zero || m_Velocity != Vector2.zero))
            {
                Vector2 position = m_Content.anchoredPosition;
                for (int axis = 0; axis < 2; axis++)
                {
                    if (m_MovementType == ContentMovement.Elastic && offset[axis] != 0f)
                    {
                        float speed = m_Velocity[axis];
                        position[axis] = Mathf.SmoothDamp(m_Content.anchoredPosition[axis], m_Content.anchoredPosition[axis] + offset[axis], ref speed,
                                                          m_Elasticity, Mathf.Infinity, dt);
                        m_Velocity[axis] = speed;
                    }
                    else if (m_Inertia)
                    {
                        m_Velocity[axis] *= Mathf.Pow(m_DecelerationRate, dt);
                        if (Mathf.Abs(m_Velocity[axis]) < 1f)
                            m_Velocity[axis] = 0f;
                        position[axis] += m_Velocity[axis] * dt;
                    }
                    else
                    {
                        m_Velocity[axis] = 0f;
                    }
                }
                if (m_Velocity != Vector2.zero)
                {
                    if (m_MovementType == ContentMovement.Clamped)
                    {
                        offset = OverflowOffset(position - m_Content.anchoredPosition);
                        position += offset;
                    }
                    MoveContentTo(position);
                }
            }
            // A frame without time keeps the estimate rather than dividing by zero.
            if (m_Dragging && m_Inertia && dt > 0f)
            {
                Vector2 moved = (m_Content.anchoredPosition - m_PrevPosition) / dt;
                m_Velocity = Vector2.Lerp(m_Velocity, moved, dt * 10f);
            }
            if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds || m_Content.anchoredPosition != m_PrevPosition)
            {
                UpdateScrollbars(offset);
                m_ValueChanged.Invoke(normalizedPosition);
                RememberState();
            }
        }

        void RememberState()
        {
            m_PrevPosition = m_Content != null ? m_Content.anchoredPosition : Vector2.zero;
            m_PrevViewBounds = m_ViewBounds;
            m_PrevContentBounds = m_ContentBounds;
        }

        void UpdateScrollbars(Vector2 offset)
        {
            if (m_HorizontalScrollbar != null)
            {
                m_HorizontalScrollbar.size = m_ContentBounds.size.x > 0f
                    ? Mathf.Clamp01((m_ViewBounds.size.x - Mathf.Abs(offset.x)) / m_ContentBounds.size.x) : 1f;
                m_HorizontalScrollbar.value = horizontalNormalizedPosition;
            }
            if (m_VerticalScrollbar != null)
            {
                m_VerticalScrollbar.size = m_ContentBounds.size.y > 0f
                    ? Mathf.Clamp01((m_ViewBounds.size.y - Mathf.Abs(offset.y)) / m_ContentBounds.size.y) : 1f;
                m_VerticalScrollbar.value = verticalNormalizedPosition;
            }
        }

        float NormalizedPosition(int axis)
        {
            UpdateBounds();
            float contentSize = m_ContentBounds.size[axis], viewSize = m_ViewBounds.size[axis];
            float contentMin = m_ContentBounds.min[axis], viewMin = m_ViewBounds.min[axis];
            if (contentSize <= viewSize)
                return viewMin > contentMin ? 1f : 0f;
            return (viewMin - contentMin) / (contentSize - viewSize);
        }

        void SetNormalizedPosition(float value, int axis)
        {
            EnsureLayoutBuilt();
            UpdateBounds();
            float hidden = m_ContentBounds.size[axis] - m_ViewBounds.size[axis];
            float targetMin = m_ViewBounds.min[axis] - value * hidden;
            Vector3 local = m_Content.localPosition;
            float newLocal = local[axis] + targetMin - m_ContentBounds.min[axis];
            if (Mathf.Abs(local[axis] - newLocal) > 0.01f)
            {
                local[axis] = newLocal;
                m_Content.localPosition = local;
                m_Velocity[axis] = 0f;
                UpdateBounds();
            }
        }

        // Rubber band: about 0.55 of the overstretch when small, the view size
        // at most.
        static float ElasticOffset(float over, float view)
        {
            return (1f - 1f / (Mathf.Abs(over) * 0.55f / view + 1f)) * view * (over < 0f ? -1f : 1f);
        }

        // Content smaller than the view is padded to it, anchored at its pivot.
        void UpdateBounds()
        {
            Rect view = viewRect.rect;
            m_ViewBounds = new Bounds(view.center, view.size);
            m_ContentBounds = ContentBoundsInView();
            if (m_Content == null)
                return;
            Vector3 size = m_ContentBounds.size;
            Vector3 center = m_ContentBounds.center;
            Vector3 excess = m_ViewBounds.size - size;
            Vector2 pivot = m_Content.pivot;
            if (excess.x > 0f)
            {
                center.x -= excess.x * (pivot.x - 0.5f);
                size.x = m_ViewBounds.size.x;
            }
            if (excess.y > 0f)
            {
                center.y -= excess.y * (pivot.y - 0.5f);
                size.y = m_ViewBounds.size.y;
            }
            m_ContentBounds.size = size;
            m_ContentBounds.center = center;
        }

        Bounds ContentBoundsInView()
        {
            if (m_Content == null)
                return new Bounds();
            m_Content.GetWorldCorners(m_Corners);
            Matrix4x4 toView = viewRect.worldToLocalMatrix;
            Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
            Vector3 max = new Vector3(float.MinValue, float.MinValue, float.MinValue);
            for (int i = 0; i < 4; i++)
            {
                Vector3 corner = toView.MultiplyPoint3x4(m_Corners[i]);
                min = Vector3.Min(corner, min);
                max = Vector3.Max(corner, max);
            }
            Bounds bounds = new Bounds(min, Vector3.zero);
            bounds.Encapsulate(max);
            return bounds;
        }

        Vector2 OverflowOffset(Vector2 delta)
        {
            Vector2 offset = Vector2.zero;
            if (m_MovementType == ContentMovement.Unrestricted)
                return offset;
            Vector2 min = (Vector2)m_ContentBounds.min + delta;
            Vector2 max = (Vector2)m_ContentBounds.max + delta;
            Vector3 viewMin = m_ViewBounds.min, viewMax = m_ViewBounds.max;
            if (m_Horizontal)
            {
                if (min.x > viewMin.x)
                    offset.x = viewMin.x - min.x;
                else if (max.x < viewMax.x)
                    offset.x = viewMax.x - max.x;
            }
            if (m_Vertical)
            {
                if (max.y < viewMax.y)
                    offset.y = viewMax.y - max.y;
                else if (min.y > viewMin.y)
                    offset.y = viewMin.y - min.y;
            }
            return offset;
        }
    }
}
