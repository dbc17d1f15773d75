// The base of the pointer modules: one record per pointer (mouse buttons -1,
// -2, -3, touches by finger id), the mouse buttons' frame state, and the drag
// and hover handling the desktop and touch modules share.
using System.Collections.Generic;
using System.Text;

namespace NorvaEngine.EventSystems
{
    public abstract class PointerInputModuleBase : InputModuleBase
    {
        public const int kMouseLeftId = -1;
        public const int kMouseRightId = -2;
        public const int kMouseMiddleId = -3;

        protected Dictionary<int, PointerEventData> m_PointerRecords = new Dictionary<int, PointerEventData>();
        readonly MouseButtonSet m_MouseState = new MouseButtonSet();

        protected bool FindOrCreatePointerRecord(int id, out PointerEventData data, bool create)
        {
            if (!m_PointerRecords.TryGetValue(id, out data) && create)
            {
                data = new PointerEventData(eventSystem);
                data.pointerId = id;
                m_PointerRecords.Add(id, data);
                return true;
            }
            return false;
        }

        protected void DropPointerRecord(PointerEventData data) { m_PointerRecords.Remove(data.pointerId); }

        protected PointerEventData LastPointerRecord(int id)
        {
            PointerEventData data;
            m_PointerRecords.TryGetValue(id, out data);
            return data;
        }

        protected PointerEventData TouchPointerRecord(Touch touch, out bool pressed, out bool released)
        {
            PointerEventData data;
            bool created = FindOrCreatePointerRecord(touch.fingerId, out data, true);
            data.Reset();
            pressed = created || touch.phase == TouchPhase.Began;
            released = touch.phase == TouchPhase.Canceled || touch.phase == TouchPhase.Ended;
            if (created)
                data.position = touch.position;
            data.delta = pressed ? Vector2.zero : touch.position - data.position;
            data.position = touch.position;
            data.button = PointerButton.Left;
            eventSystem.RaycastAllRaycasters(data, m_RaycastCache);
            data.currentRaycast = FirstValidRaycast(m_RaycastCache);
            m_RaycastCache.Clear();
            return data;
        }

        protected void CopyPointerRecord(PointerEventData from, PointerEventData to)
        {
            to.position = from.position;
            to.delta = from.delta;
            to.scrollDelta = from.scrollDelta;
            to.currentRaycast = from.currentRaycast;
            to.enterTarget = from.enterTarget;
        }

        protected static FramePress PressStateOfMouseButton(int buttonId)
        {
            bool down = Input.GetMouseButtonDown(buttonId);
            bool up = Input.GetMouseButtonUp(buttonId);
            if (down && up)
                return FramePress.PressedThenReleased;
            if (down)
                return FramePress.Pressed;
            if (up)
                return FramePress.Released;
            return FramePress.Unchanged;
        }

        protected virtual MouseButtonSet MousePointerRecords()
        {
            PointerEventData left;
            bool created = FindOrCreatePointerRecord(kMouseLeftId, out left, true);
            left.Reset();
            Vector2 mouse = Input.mousePosition;
            if (created)
                left.position = mouse;
            left.delta = mouse - left.position;
            left.position = mouse;
            left.scrollDelta = Input.mouseScrollDelta;
            left.button = PointerButton.Left;
            eventSystem.RaycastAllRaycasters(left, m_RaycastCache);
            left.currentRaycast = FirstValidRaycast(m_RaycastCache);
            m_RaycastCache.Clear();

            PointerEventData right;
            FindOrCreatePointerRecord(kMouseRightId, out right, true);
            CopyPointerRecord(left, right);
            right.button = PointerButton.Right;
            PointerEventData middle;
            FindOrCreatePointerRecord(kMouseMiddleId, out middle, true);
            CopyPointerRecord(left, middle);
            middle.button = PointerButton.Middle;

            m_MouseState.StoreSlot(PointerButton.Left, PressStateOfMouseButton(0), left);
            m_MouseState.StoreSlot(PointerButton.Right, PressStateOfMouseButton(1), right);
            m_MouseState.StoreSlot(PointerButton.Middle, PressStateOfMouseButton(2), middle);
            return m_MouseState;
        }

        public static bool PastDragThreshold(Vector2 pressPos, Vector2 currentPos, float threshold, bool applyDragThreshold)
        {
            if (!applyDragThreshold)
                return true;
            return (pressPos - currentPos).sqrMagnitude >= threshold * threshold;
        }

        protected virtual void ProcessHover(PointerEventData data)
        {
            UpdateHoverTargets(data, data.currentRaycast.gameObject);
        }

        protected virtual void ProcessDragging(PointerEventData data)
        {
            bool moving = data.HasPointerMoved();
            if (moving && data.dragTarget != null && !data.dragging
                && PastDragThreshold(data.pressStartPosition, data.position, eventSystem.dragThresholdPixels, data.applyDragThreshold))
            {
                EventDispatch.Execute(data.dragTarget, data, EventDispatch.beginDragHandler);
                data.dragging = true;
            }
            if (data.dragging && moving && data.dragTarget != null)
            {
                if (data.pressTarget != data.dragTarget)
                {
                    EventDispatch.Execute(data.pressTarget, data, EventDispatch.pointerUpHandler);
                    data.clickEligible = false;
                    data.pressTarget = null;
                    data.rawPressTarget = null;
                }
                EventDispatch.Execute(data.dragTarget, data, EventDispatch.dragHandler);
            }
        }

        protected void DeselectUnlessSame(GameObject hoveredObject, BaseEventData data)
        {
            GameObject handler = EventDispatch.FindEventHandler<ISelectHandler>(hoveredObject);
            if (handler != eventSystem.selection)
                eventSystem.SetSelection(null, data);
        }

        protected void ResetPointersAndSelection()
        {
            BaseEventData shared = SharedBaseEvent();
            foreach (PointerEventData record in m_PointerRecords.Values)
                UpdateHoverTargets(record, null);
            m_PointerRecords.Clear();
            eventSystem.SetSelection(null, shared);
        }

        public override bool IsPointerOverObject(int pointerId)
        {
            PointerEventData record = LastPointerRecord(pointerId);
            return record != null && record.enterTarget != null;
        }

        // The press and release steps the desktop and touch modules share.
        protected void BeginPress(PointerEventData data, GameObject over)
        {
            data.clickEligible = true;
            data.delta = Vector2.zero;
            data.dragging = false;
            data.applyDragThreshold = true;
            data.pressStartPosition = data.position;
            data.pressRaycast = data.currentRaycast;
            DeselectUnlessSame(over, data);
        }

        protected void FinishPress(PointerEventData data, GameObject over)
        {
            GameObject pressed = EventDispatch.ExecuteUpHierarchy(over, data, EventDispatch.pointerDownHandler);
            if (pressed == null)
                pressed = EventDispatch.FindEventHandler<IPointerClickHandler>(over);
            float now = Time.unscaledTime;
            if (pressed == data.lastPressTarget)
            {
                if (now - data.clickTime < 0.3f)
                    data.clickCount++;
                else
                    data.clickCount = 1;
                data.clickTime = now;
            }
            else
            {
                data.clickCount = 1;
            }
            data.pressTarget = pressed;
            data.rawPressTarget = over;
            data.clickTime = now;
            data.dragTarget = EventDispatch.FindEventHandler<IDragHandler>(over);
            if (data.dragTarget != null)
                EventDispatch.Execute(data.dragTarget, data, EventDispatch.initializePotentialDragHandler);
        }

        protected void Release(PointerEventData data, GameObject over)
        {
            EventDispatch.Execute(data.pressTarget, data, EventDispatch.pointerUpHandler);
            GameObject clickHandler = EventDispatch.FindEventHandler<IPointerClickHandler>(over);
            if (data.pressTarget == clickHandler && data.clickEligible)
                EventDispatch.Execute(data.pressTarget, data, EventDispatch.pointerClickHandler);
            else if (data.dragTarget != null)
                EventDispatch.ExecuteUpHierarchy(over, data, EventDispatch.dropHandler);
            data.clickEligible = false;
            data.pressTarget = null;
            data.rawPressTarget = null;
            if (data.dragTarget != null && data.dragging)
                EventDispatch.Execute(data.dragTarget, data, EventDispatch.endDragHandler);
            data.dragging = false;
            data.dragTarget = null;
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder("<b>Pointer Input Module of type: </b>" + GetType());
            text.AppendLine();
            foreach (KeyValuePair<int, PointerEventData> pair in m_PointerRecords)
            {
                if (pair.Value == null)
                    continue;
                text.AppendLine("<B>Pointer:</b> " + pair.Key);
                text.AppendLine(pair.Value.ToString());
            }
            return text.ToString();
        }
    }
}
