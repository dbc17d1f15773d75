// Clips the masked graphics below it to the shape of its own graphic through
// the stencil buffer: it marks its renderer as a mask, can hide its own
// colour, limits raycasts to its rect and tells the graphics below of changes.
using System;
using System.Collections.Generic;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class Mask : UIBehaviourBase, IMaskSource, ISiblingGraphicListener, ICanvasRaycastFilter, IMaterialFilter
    {
        const string kColorMask = "_ColorMask";

        [NonSerialized] Material m_RenderMaterial;
        [NonSerialized] Graphic m_Graphic;
        [NonSerialized] RectTransform m_RectTransform;
        [SerializeField] bool m_DrawMaskGraphic = true;

        public Graphic ownGraphic
        {
            get
            {
                if (m_Graphic == null)
                    m_Graphic = GetComponent<Graphic>();
                return m_Graphic;
            }
        }

        public RectTransform ownRect
        {
            get
            {
                if (m_RectTransform == null)
                    m_RectTransform = GetComponent<RectTransform>();
                return m_RectTransform;
            }
        }

        public bool drawMaskGraphic
        {
            get { return m_DrawMaskGraphic; }
            set
            {
                if (m_DrawMaskGraphic == value)
                    return;
                m_DrawMaskGraphic = value;
                if (ownGraphic != null)
                    ownGraphic.MarkMaterialDirty();
            }
        }

        public virtual void OnSiblingGraphicChanged() { NotifyMaskStateChanged(); }

        public virtual bool IsMasking() { return IsActive() && ownGraphic != null; }

        public virtual bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera)
        {
            return RectTransformUtility.RectangleContainsScreenPoint(ownRect, sp, eventCamera);
        }

        public virtual Material FilterMaterial(Material baseMaterial)
        {
            if (m_RenderMaterial != null)
                UIObjectUtility.DestroyDeferredOrNow(m_RenderMaterial);
            m_RenderMaterial = null;
            if (!IsActive())
                return baseMaterial;
            Material copy = new Material(baseMaterial);
            copy.name = "Mask Material (" + baseMaterial.name + ")";
            copy.hideFlags = (HideFlags)13;
            if (copy.HasProperty(kColorMask))
                copy.SetInt(kColorMask, m_DrawMaskGraphic ? 15 : 0);
            else
                Debug.LogWarning("Material " + baseMaterial + " doesn't have a " + kColorMask + " property", baseMaterial);
            m_RenderMaterial = copy;
            return copy;
        }

        void NotifyMaskStateChanged()
        {
            Graphic graphic = ownGraphic;
            if (graphic != null)
            {
                graphic.targetRenderer.isMask = IsActive();
                graphic.MarkMaterialDirty();
            }
            List<Component> components = PooledComponentLists.Take();
            GetComponentsInChildren(components);
            for (int i = 0; i < components.Count; i++)
            {
                Component c = components[i];
                if (c == null || c.gameObject == gameObject)
                    continue;
                IMaskTarget target = c as IMaskTarget;
                if (target != null)
                    target.OnParentMaskChanged();
            }
            PooledComponentLists.Return(components);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            NotifyMaskStateChanged();
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            if (m_RenderMaterial != null)
                UIObjectUtility.DestroyDeferredOrNow(m_RenderMaterial);
            m_RenderMaterial = null;
            NotifyMaskStateChanged();
        }
    }
}
