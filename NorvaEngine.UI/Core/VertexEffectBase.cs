// The base of the components that edit their graphic's freshly built vertices
// in place; switching one on or off rebuilds the graphic so that the next
// graphic pass applies or drops it.
using System;
using System.Collections.Generic;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public abstract class VertexEffectBase : UIBehaviourBase, IVertexFilter
    {
        [NonSerialized] Graphic m_Graphic;

        protected Graphic ownGraphic
        {
            get
            {
                if (m_Graphic == null)
                    m_Graphic = GetComponent<Graphic>();
                return m_Graphic;
            }
        }

        public abstract void FilterVertices(List<UIVertex> vertices);

        protected void RebuildGraphic()
        {
            if (ownGraphic != null)
                ownGraphic.MarkVerticesDirty();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RebuildGraphic();
        }

        protected override void OnDisable()
        {
            RebuildGraphic();
            base.OnDisable();
        }
    }
}
