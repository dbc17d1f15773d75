// The base of the groups that place the child rects of their own rect: it
// collects the children that take part, keeps the group's own totals (a group
// is itself laid out by its parent) and holds the placement arithmetic.
using System;
using System.Collections.Generic;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public abstract class LayoutGroupBase : UIBehaviourBase, ILayoutElement, ILayoutContainer
    {
        [SerializeField] protected RectOffset m_Padding = new RectOffset();
        [NonSerialized] RectTransform m_Rect;
        [NonSerialized] readonly List<RectTransform> m_Children = new List<RectTransform>();
        [SerializeField] protected TextAnchor m_Alignment = TextAnchor.UpperLeft;
        [NonSerialized] Vector2 m_TotalMin = Vector2.zero;
        [NonSerialized] Vector2 m_TotalPreferred = Vector2.zero;
        [NonSerialized] Vector2 m_TotalFlexible = Vector2.zero;

        public RectOffset padding
        {
            get { return m_Padding; }
            set { AssignAndDirty(ref m_Padding, value); }
        }

        public TextAnchor alignment
        {
            get { return m_Alignment; }
            set { AssignAndDirty(ref m_Alignment, value); }
        }

        protected RectTransform ownRect
        {
            get
            {
                if (m_Rect == null)
                    m_Rect = GetComponent<RectTransform>();
                return m_Rect;
            }
        }

        protected List<RectTransform> layoutChildren { get { return m_Children; } }

        public virtual void ComputeHorizontalInput()
        {
            m_Children.Clear();
            RectTransform rect = ownRect;
            if (rect == null)
                return;
            for (int i = 0; i < rect.childCount; i++)
            {
                RectTransform child = rect.GetChild(i) as RectTransform;
                if (child == null || !child.gameObject.activeInHierarchy)
                    continue;
                ILayoutExcludable excludable = child.GetComponent(typeof(ILayoutExcludable)) as ILayoutExcludable;
                if (excludable == null || !excludable.excludeFromLayout)
                    m_Children.Add(child);
            }
        }

        public abstract void ComputeVerticalInput();

        public virtual float widthMin { get { return TotalMin(0); } }
        public virtual float widthPreferred { get { return TotalPreferred(0); } }
        public virtual float widthFlexible { get { return TotalFlexible(0); } }
        public virtual float heightMin { get { return TotalMin(1); } }
        public virtual float heightPreferred { get { return TotalPreferred(1); } }
        public virtual float heightFlexible { get { return TotalFlexible(1); } }
        public virtual int elementPriority { get { return 0; } }

        public abstract void ApplyHorizontal();
        public abstract void ApplyVertical();

        protected virtual void OnTransformChildrenChanged() { RequestOwnLayout(); }

        protected override void OnEnable()
        {
            base.OnEnable();
            RequestOwnLayout();
        }

        protected override void OnDisable()
        {
            LayoutRebuildEntry.RequestLayout(ownRect);
            base.OnDisable();
        }

        protected override void OnDidApplyAnimationProperties() { RequestOwnLayout(); }

        protected override void OnRectTransformDimensionsChange()
        {
            base.OnRectTransformDimensionsChange();
            if (isOutermostGroup)
                RequestOwnLayout();
        }

        protected bool isOutermostGroup
        {
            get
            {
                Transform parent = transform.parent;
                return parent == null || parent.GetComponent(typeof(ILayoutContainer)) == null;
            }
        }

        protected void RequestOwnLayout()
        {
            if (IsActive())
                LayoutRebuildEntry.RequestLayout(ownRect);
        }

        protected void AssignAndDirty<T>(ref T field, T value)
        {
            if ((field == null && value == null) || (field != null && field.Equals(value)))
                return;
            field = value;
            RequestOwnLayout();
        }

        protected float TotalMin(int axis) { return m_TotalMin[axis]; }
        protected float TotalPreferred(int axis) { return m_TotalPreferred[axis]; }
        protected float TotalFlexible(int axis) { return m_TotalFlexible[axis]; }

        protected void StoreTotals(float min, float preferred, float flexible, int axis)
        {
            m_TotalMin[axis] = min;
            m_TotalPreferred[axis] = preferred;
            m_TotalFlexible[axis] = flexible;
        }

        protected float PaddingSum(int axis) { return axis == 0 ? m_Padding.horizontal : m_Padding.vertical; }

        protected float AlignedStart(int axis, float requiredSpaceWithoutPadding)
        {
            float requiredSpace = requiredSpaceWithoutPadding + PaddingSum(axis);
            float available = ownRect.rect.size[axis];
            float surplus = available - requiredSpace;
            float fraction = (axis == 0 ? (int)m_Alignment % 3 : (int)m_Alignment / 3) * 0.5f;
            return (axis == 0 ? m_Padding.left : m_Padding.top) + surplus * fraction;
        }

        protected void PlaceChild(RectTransform rect, int axis, float pos, float size)
        {
            if (rect == null)
                return;
            rect.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform.Edge.Left : RectTransform.Edge.Top, pos, size);
        }
    }
}
