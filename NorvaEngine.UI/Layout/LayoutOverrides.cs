// Sizes that, when not negative, win over what the other layout elements of
// the same object report (its priority is 1); it can also take its object out
// of the parent group's layout.
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class LayoutOverrides : UIBehaviourBase, ILayoutElement, ILayoutExcludable
    {
        [SerializeField] bool m_ExcludeFromLayout = false;
        [SerializeField] float m_WidthMin = -1f;
        [SerializeField] float m_HeightMin = -1f;
        [SerializeField] float m_WidthPreferred = -1f;
        [SerializeField] float m_HeightPreferred = -1f;
        [SerializeField] float m_WidthFlexible = -1f;
        [SerializeField] float m_HeightFlexible = -1f;

        public bool excludeFromLayout
        {
            get { return m_ExcludeFromLayout; }
            set
            {
                if (m_ExcludeFromLayout == value)
                    return;
                m_ExcludeFromLayout = value;
                RequestOwnLayout();
            }
        }

        public float widthMin { get { return m_WidthMin; } set { Assign(ref m_WidthMin, value); } }
        public float heightMin { get { return m_HeightMin; } set { Assign(ref m_HeightMin, value); } }
        public float widthPreferred { get { return m_WidthPreferred; } set { Assign(ref m_WidthPreferred, value); } }
        public float heightPreferred { get { return m_HeightPreferred; } set { Assign(ref m_HeightPreferred, value); } }
        public float widthFlexible { get { return m_WidthFlexible; } set { Assign(ref m_WidthFlexible, value); } }
        public float heightFlexible { get { return m_HeightFlexible; } set { Assign(ref m_HeightFlexible, value); } }
        public int elementPriority { get { return 1; } }

        public void ComputeHorizontalInput() {}
        public void ComputeVerticalInput() {}

        void Assign(ref float field, float value)
        {
            if (field == value)
                return;
            field = value;
            RequestOwnLayout();
        }

        protected void RequestOwnLayout()
        {
            if (IsActive())
                LayoutRebuildEntry.RequestLayout(transform as RectTransform);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RequestOwnLayout();
        }

        protected override void OnDisable()
        {
            RequestOwnLayout();
            base.OnDisable();
        }

        protected override void OnTransformParentChanged() { RequestOwnLayout(); }
        protected override void OnBeforeTransformParentChanged() { RequestOwnLayout(); }
        protected override void OnDidApplyAnimationProperties() { RequestOwnLayout(); }
    }
}
