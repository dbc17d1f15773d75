// The base of everything that answers which objects lie under a pointer; it is
// in the registry exactly while it is enabled.
using System.Collections.Generic;

namespace NorvaEngine.EventSystems
{
    public abstract class RaycasterBase : UIBehaviourBase
    {
        public virtual int renderPriority { get { return int.MinValue; } }
        public virtual int sortPriority { get { return int.MinValue; } }
        public virtual int priority { get { return 0; } }
        public abstract Camera eventCamera { get; }
        public abstract void Raycast(PointerEventData eventData, List<RaycastResult> results);

        protected override void OnEnable()
        {
            base.OnEnable();
            RaycasterRegistry.AddActive(this);
        }

        protected override void OnDisable()
        {
            RaycasterRegistry.RemoveActive(this);
            base.OnDisable();
        }

        public override string ToString()
        {
            return "Name: " + gameObject + "\neventCamera: " + eventCamera + "\nsortOrderPriority: " + sortPriority + "\nrenderOrderPriority: " + renderPriority;
        }
    }
}
