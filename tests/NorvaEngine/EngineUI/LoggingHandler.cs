// A handler of the pointer, selection and move events that logs "name:event".
using System;
using System.Collections.Generic;
using NorvaEngine.EventSystems;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    public class LoggingHandler : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler,
        IPointerUpHandler, IPointerClickHandler, ISelectHandler, IDeselectHandler, IMoveHandler
    {
        public string label = "";
        public int lastClickCount;
        string Label { get { return label.Length > 0 ? label : gameObject.name; } }
        public void OnPointerEnter(PointerEventData e) { EventLog.Lines.Add(Label + ":enter"); }
        public void OnPointerExit(PointerEventData e) { EventLog.Lines.Add(Label + ":exit"); }
        public void OnPointerDown(PointerEventData e) { EventLog.Lines.Add(Label + ":down"); }
        public void OnPointerUp(PointerEventData e) { EventLog.Lines.Add(Label + ":up"); }
        public void OnPointerClick(PointerEventData e) { lastClickCount = e.clickCount; EventLog.Lines.Add(Label + ":click"); }
        public void OnSelect(BaseEventData e) { EventLog.Lines.Add(Label + ":select"); }
        public void OnDeselect(BaseEventData e) { EventLog.Lines.Add(Label + ":deselect"); }
        public void OnMove(MoveEventData e) { EventLog.Lines.Add(Label + ":move " + e.direction); }
    }
}
