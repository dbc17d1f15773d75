// Wires a scene's UI events to configured listeners without code: every
// event the object receives runs the entries that name its kind, in order.
using System.Collections.Generic;

namespace NorvaEngine.EventSystems
{
    public class EventRelay : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IDragHandler, IDropHandler, IPointerDownHandler,
                              IPointerUpHandler, IPointerClickHandler, ISelectHandler, IDeselectHandler, IScrollHandler, IMoveHandler,
                              IUpdateSelectedHandler, IInitializePotentialDragHandler, IBeginDragHandler, IEndDragHandler, ISubmitHandler,
                              ICancelHandler
    {
        [SerializeField] List<EventRelayEntry> m_Entries;

        protected EventRelay() {}

        public List<EventRelayEntry> entries { get { return m_Entries; } set { m_Entries = value; } }

        // A listener that removes entries ends the walk at the shorter list
        // rather than reading past its end.
        void Execute(EventKind id, BaseEventData data)
        {
            if (m_Entries == null)
                return;
            int count = m_Entries.Count;
            for (int i = 0; i < count && i < m_Entries.Count; i++)
            {
                EventRelayEntry entry = m_Entries[i];
                if (entry != null && entry.kind == id && entry.callback != null)
                    entry.callback.Invoke(data);
            }
        }

        public virtual void OnPointerEnter(PointerEventData eventData) { Execute(EventKind.PointerEnter, eventData); }
        public virtual void OnPointerExit(PointerEventData eventData) { Execute(EventKind.PointerExit, eventData); }
        public virtual void OnDrag(PointerEventData eventData) { Execute(EventKind.Drag, eventData); }
        public virtual void OnDrop(PointerEventData eventData) { Execute(EventKind.Drop, eventData); }
        public virtual void OnPointerDown(PointerEventData eventData) { Execute(EventKind.PointerDown, eventData); }
        public virtual void OnPointerUp(PointerEventData eventData) { Execute(EventKind.PointerUp, eventData); }
        public virtual void OnPointerClick(PointerEventData eventData) { Execute(EventKind.PointerClick, eventData); }
        public virtual void OnSelect(BaseEventData eventData) { Execute(EventKind.Select, eventData); }
        public virtual void OnDeselect(BaseEventData eventData) { Execute(EventKind.Deselect, eventData); }
        public virtual void OnScroll(PointerEventData eventData) { Execute(EventKind.Scroll, eventData); }
        public virtual void OnMove(MoveEventData eventData) { Execute(EventKind.Move, eventData); }
        public virtual void OnUpdateSelected(BaseEventData eventData) { Execute(EventKind.UpdateSelected, eventData); }
        public virtual void OnInitializePotentialDrag(PointerEventData eventData) { Execute(EventKind.InitializePotentialDrag, eventData); }
        public virtual void OnBeginDrag(PointerEventData eventData) { Execute(EventKind.BeginDrag, eventData); }
        public virtual void OnEndDrag(PointerEventData eventData) { Execute(EventKind.EndDrag, eventData); }
        public virtual void OnSubmit(BaseEventData eventData) { Execute(EventKind.Submit, eventData); }
        public virtual void OnCancel(BaseEventData eventData) { Execute(EventKind.Cancel, eventData); }
    }
}
