// Keeps its own rect at a width-to-height ratio: one side follows the other,
// or the rect fits inside or covers its parent's rect.
using System;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class AspectRatioKeeper : UIBehaviourBase, ISelfLayoutDriver
    {
        [NonSerialized] RectTransform m_Rect;
        [SerializeField] AspectRule m_Rule = AspectRule.None;
        [SerializeField] float m_Ratio = 1f;

        public AspectRule rule
        {
            get { return m_Rule; }
            set
            {
                if (m_Rule == value)
                    return;
                m_Rule = value;
                SetDirty();
            }
        }

        public float ratio
        {
            get { return m_Ratio; }
            set
            {
                if (m_Ratio == value)
                    return;
                m_Ratio = value;
                SetDirty();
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

        // The keeper sizes its rect itself whenever something changes.
        public virtual void ApplyHorizontal() {}
        public virtual void ApplyVertical() {}

        protected override void OnEnable()
        {
            base.OnEnable();
            SetDirty();
        }

        protected override void OnDisable()
        {
            LayoutRebuildEntry.RequestLayout(ownRect);
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange() { UpdateRect(); }

        protected void SetDirty()
        {
            if (IsActive())
                UpdateRect();
        }

        void UpdateRect()
        {
            RectTransform rect = ownRect;
            if (!IsActive() || rect == null)
                return;
            switch (m_Rule)
            {
                case AspectRule.WidthDrivesHeight:
                    rect.SetSizeWithCurrentAnchors(RectTransform.Axis.Vertical, rect.rect.width / m_Ratio);
                    break;
                case AspectRule.HeightDrivesWidth:
                    rect.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, rect.rect.height * m_Ratio);
                    break;
                case AspectRule.FitInsideParent:
                case AspectRule.CoverParent:
                {
                    rect.anchorMin = Vector2.zero;
                    rect.anchorMax = Vector2.one;
                    rect.anchoredPosition = Vector2.zero;
                    Vector2 parentSize = ParentSize();
                    Vector2 sizeDelta = Vector2.zero;
                    bool wider = parentSize.y * m_Ratio < parentSize.x;
                    if (wider != (m_Rule == AspectRule.FitInsideParent))
                        sizeDelta.y = SizeDeltaForSize(parentSize.x / m_Ratio, 1);
                    else
                        sizeDelta.x = SizeDeltaForSize(parentSize.y * m_Ratio, 0);
                    rect.sizeDelta = sizeDelta;
                    break;
                }
            }
        }

        float SizeDeltaForSize(float size, int axis)
        {
            return size - ParentSize()[axis] * (ownRect.anchorMax[axis] - ownRect.anchorMin[axis]);
        }

        Vector2 ParentSize()
        {
            RectTransform parent = ownRect.parent as RectTransform;
            if (parent == null)
                return Vector2.zero;
            Rect r = parent.rect;
            return new Vector2(r.width, r.height);
        }
    }
}
