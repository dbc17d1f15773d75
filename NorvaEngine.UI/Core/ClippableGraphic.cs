// The graphic that images and texts derive from: it counts the enabled masks
// above it and draws with the stencil-testing copy of its material that fits.
using System;
using System.Collections.Generic;

namespace NorvaEngine.UI
{
    public abstract class ClippableGraphic : Graphic, IMaskTarget
    {
        [NonSerialized] Material m_MaskMaterial;
        [SerializeField] bool m_ClipByMasks = true;
        [NonSerialized] bool m_IncludeForMasking;
        [NonSerialized] int m_StencilValue;
        [NonSerialized] bool m_ShouldRecalculate = true;

        public bool clipByMasks
        {
            get { return m_ClipByMasks; }
            set
            {
                if (m_ClipByMasks == value)
                    return;
                m_ClipByMasks = value;
                MarkMaterialDirty();
            }
        }

        // The number of enabled masks above this graphic, at most 8.
        public int stencilValue { get { return m_StencilValue; } }

        public override Material material
        {
            get
            {
                RefreshMaskState();
                if (m_IncludeForMasking)
                {
                    if (m_MaskMaterial == null)
                        m_MaskMaterial = StencilMaterialCache.Acquire(base.material, (1 << m_StencilValue) - 1);
                    if (m_MaskMaterial != null)
                        return m_MaskMaterial;
                }
                return base.material;
            }
            set { base.material = value; }
        }

        public override void MarkMaterialDirty()
        {
            base.MarkMaterialDirty();
            ReleaseMaskMaterial();
        }

        public virtual void OnParentMaskChanged()
        {
            m_ShouldRecalculate = true;
            MarkMaterialDirty();
        }

        void ReleaseMaskMaterial()
        {
            StencilMaterialCache.GiveBack(m_MaskMaterial);
            m_MaskMaterial = null;
        }

        void RefreshMaskState()
        {
            if (!m_ShouldRecalculate)
                return;
            m_StencilValue = StencilDepth();
            m_IncludeForMasking = false;
            List<Component> components = PooledComponentLists.Take();
            for (Transform t = transform.parent; m_ClipByMasks && t != null; t = t.parent)
            {
                t.GetComponents(typeof(IMaskSource), components);
                if (components.Count > 0)
                {
                    m_IncludeForMasking = true;
                    break;
                }
            }
            m_ShouldRecalculate = false;
            PooledComponentLists.Return(components);
        }

        int StencilDepth()
        {
            int depth = 0;
            List<Component> components = PooledComponentLists.Take();
            for (Transform t = transform.parent; t != null; t = t.parent)
            {
                t.GetComponents(typeof(IMaskSource), components);
                for (int i = 0; i < components.Count; i++)
                {
                    if (((IMaskSource)components[i]).IsMasking())
                    {
                        depth = Mathf.Clamp(depth + 1, 0, 8);
                        break;
                    }
                }
            }
            PooledComponentLists.Return(components);
            return depth;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_ShouldRecalculate = true;
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            ReleaseMaskMaterial();
        }

        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            m_ShouldRecalculate = true;
        }
    }
}
