// Drives the UI from touches: every finger is a pointer that enters its object
// when it touches down and exits when it lifts. It sends no navigation events.
using System.Collections.Generic;
using System.Text;

namespace NorvaEngine.EventSystems
{
    public class TouchOnlyInputModule : PointerInputModuleBase
    {
        protected Vector2 m_LastMousePosition;
        protected Vector2 m_MousePosition;
        [SerializeField] bool m_ActiveOnDesktop = false;

        protected TouchOnlyInputModule() {}

        public bool activeOnDesktop { get { return m_ActiveOnDesktop; } set { m_ActiveOnDesktop = value; } }

        public override bool IsSupportedHere() { return true; }

        public override void PrepareFrame()
        {
            m_LastMousePosition = m_MousePosition;
            m_MousePosition = Input.mousePosition;
        }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            for (int i = 0; i < Input.touchCount; i++)
            {
                TouchPhase phase = Input.GetTouch(i).phase;
                if (phase == TouchPhase.Began || phase == TouchPhase.Moved || phase == TouchPhase.Stationary)
                    return true;
            }
            return false;
        }

        bool UsesMouseAsTouch() { return false; }

        public override void Process()
        {
            if (UsesMouseAsTouch())
                MouseAsTouch();
            else
                ProcessTouches();
        }

        void MouseAsTouch()
        {
            MouseButtonRecord left = MousePointerRecords().SlotOf(PointerButton.Left).eventData;
            PointerEventData data = left.buttonData;
            if (left.WentDownThisFrame())
                data.delta = Vector2.zero;
            ProcessTouchContact(data, left.WentDownThisFrame(), left.WentUpThisFrame());
            if (Input.GetMouseButton(0))
            {
                ProcessHover(data);
                ProcessDragging(data);
            }
        }

        void ProcessTouches()
        {
            for (int i = 0; i < Input.touchCount; i++)
            {
                Touch touch = Input.GetTouch(i);
                bool pressed, released;
                PointerEventData data = TouchPointerRecord(touch, out pressed, out released);
                ProcessTouchContact(data, pressed, released);
                if (!released)
                {
                    ProcessHover(data);
                    ProcessDragging(data);
                }
                else
                {
                    DropPointerRecord(data);
                }
            }
        }

        void ProcessTouchContact(PointerEventData data, bool pressed, bool released)
        {
            GameObject over = data.currentRaycast.gameObject;
            if (pressed)
            {
                BeginPress(data, over);
                if (data.enterTarget != over)
                {
                    UpdateHoverTargets(data, over);
                    data.enterTarget = over;
                }
                FinishPress(data, over);
            }
            if (released)
            {
                Release(data, over);
                EventDispatch.ExecuteUpHierarchy(data.enterTarget, data, EventDispatch.pointerExitHandler);
                data.enterTarget = null;
            }
        }

        public override void OnModuleDeactivated()
        {
            base.OnModuleDeactivated();
            ResetPointersAndSelection();
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("Input: Touch");
            foreach (KeyValuePair<int, PointerEventData> pair in m_PointerRecords)
                text.AppendLine("[" + pair.Key + ", " + pair.Value + "]");
            return text.ToString();
        }
    }
}
