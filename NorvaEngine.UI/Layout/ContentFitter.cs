// Resizes its own rect to the minimum or preferred size that the layout
// elements on it report; it runs before a group on the same rect places its
// children, so they are placed in the fitted size.
using System;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class ContentFitter : UIBehaviourBase, ISelfLayoutDriver
    {
        [NonSerialized] RectTransform m_Rect;
        [SerializeField] protected FitRule m_WidthRule = FitRule.Keep;
        [SerializeField] protected FitRule m_HeightRule = FitRule.Keep;

        public FitRule widthRule
        {
            get { return m_WidthRule; }
            set
            {
                if (m_WidthRule == value)
                    return;
                m_WidthRule = value;
                RequestOwnLayout();
            }
        }

        public FitRule heightRule
        {
            get { return m_HeightRule; }
            set
            {
                if (m_HeightRule == value)
                    return;
                m_HeightRule = value;
                RequestOwnLayout();
            }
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

        public virtual void ApplyHorizontal() { FitAxis(0); }
        public virtual void ApplyVertical() { FitAxis(1); }

        void FitAxis(int axis)
        {
            FitRule rule = axis == 0 ? m_WidthRule : m_HeightRule;
            if (rule == FitRule.Keep || ownRect == null)
                return;
            float size = rule == FitRule.UseMinimum ? LayoutQuery.MinSizeOf(ownRect, axis) : LayoutQuery.PreferredSizeOf(ownRect, axis);
            ownRect.SetSizeWithCurrentAnchors((RectTransform.Axis)axis, size);
        }

        protected void RequestOwnLayout()
        {
            if (IsActive())
                LayoutRebuildEntry.RequestLayout(ownRect);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RequestOwnLayout();
        }

        // A disabled fitter still asks for one last pass so that its parent can re-place it.
        protected override void OnDisable()
        {
            LayoutRebuildEntry.RequestLayout(ownRect);
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange() { RequestOwnLayout(); }
    }
}
