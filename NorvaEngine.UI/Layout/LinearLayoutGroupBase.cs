// Stacks the children along one axis: the totals of the group and the
// placement, shared by rows and columns.

namespace NorvaEngine.UI
{
    public abstract class LinearLayoutGroupBase : LayoutGroupBase
    {
        [SerializeField] protected float m_Spacing = 0f;
        [SerializeField] protected bool m_ExpandChildWidth = true;
        [SerializeField] protected bool m_ExpandChildHeight = true;

        public float spacing
        {
            get { return m_Spacing; }
            set { AssignAndDirty(ref m_Spacing, value); }
        }

        public bool expandChildWidth
        {
            get { return m_ExpandChildWidth; }
            set { AssignAndDirty(ref m_ExpandChildWidth, value); }
        }

        public bool expandChildHeight
        {
            get { return m_ExpandChildHeight; }
            set { AssignAndDirty(ref m_ExpandChildHeight, value); }
        }

        void ChildSizes(RectTransform child, int axis, out float min, out float preferred, out float flexible)
        {
            min = LayoutQuery.MinSizeOf(child, axis);
            preferred = LayoutQuery.PreferredSizeOf(child, axis);
            flexible = LayoutQuery.FlexibleSizeOf(child, axis);
            if (axis == 0 ? m_ExpandChildWidth : m_ExpandChildHeight)
                flexible = Mathf.Max(flexible, 1f);
        }

        protected void ComputeTotalsOnAxis(int axis, bool isVertical)
        {
            float combinedPadding = PaddingSum(axis);
            float totalMin = combinedPadding;
            float totalPreferred = combinedPadding;
            float totalFlexible = 0f;
            bool alongMainAxis = isVertical == (axis == 1);
            for (int i = 0; i < layoutChildren.Count; i++)
            {
                float min, preferred, flexible;
                ChildSizes(layoutChildren[i], axis, out min, out preferred, out flexible);
                if (alongMainAxis)
                {
                    totalMin += min + m_Spacing;
                    totalPreferred += preferred + m_Spacing;
                    totalFlexible += flexible;
                }
                else
                {
                    totalMin = Mathf.Max(min + combinedPadding, totalMin);
                    totalPreferred = Mathf.Max(preferred + combinedPadding, totalPreferred);
                    totalFlexible = Mathf.Max(flexible, totalFlexible);
                }
            }
            if (alongMainAxis && layoutChildren.Count > 0)
            {
                totalMin -= m_Spacing;
                totalPreferred -= m_Spacing;
            }
            StoreTotals(totalMin, Mathf.Max(totalMin, totalPreferred), totalFlexible, axis);
        }

        protected void PlaceChildrenOnAxis(int axis, bool isVertical)
        {
            float size = ownRect.rect.size[axis];
            bool alongMainAxis = isVertical == (axis == 1);
            if (!alongMainAxis)
            {
                float innerSize = size - PaddingSum(axis);
                for (int i = 0; i < layoutChildren.Count; i++)
                {
                    RectTransform child = layoutChildren[i];
                    float min, preferred, flexible;
                    ChildSizes(child, axis, out min, out preferred, out flexible);
                    float required = Mathf.Clamp(innerSize, min, flexible > 0f ? size : preferred);
                    PlaceChild(child, axis, AlignedStart(axis, required), required);
                }
                return;
            }

            float pos = axis == 0 ? padding.left : padding.top;
            if (TotalFlexible(axis) == 0f && TotalPreferred(axis) < size)
                pos = AlignedStart(axis, TotalPreferred(axis) - PaddingSum(axis));
            float minMaxLerp = 0f;
            if (TotalMin(axis) != TotalPreferred(axis))
                minMaxLerp = Mathf.Clamp01((size - TotalMin(axis)) / (TotalPreferred(axis) - TotalMin(axis)));
            float itemFlexibleMultiplier = 0f;
            if (size > TotalPreferred(axis) && TotalFlexible(axis) > 0f)
                itemFlexibleMultiplier = (size - TotalPreferred(axis)) / TotalFlexible(axis);
            for (int i = 0; i < layoutChildren.Count; i++)
            {
                RectTransform child = layoutChildren[i];
                float min, preferred, flexible;
                ChildSizes(child, axis, out min, out preferred, out flexible);
                float childSize = Mathf.Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
                PlaceChild(child, axis, pos, childSize);
                pos += childSize + m_Spacing;
            }
        }
    }
}
