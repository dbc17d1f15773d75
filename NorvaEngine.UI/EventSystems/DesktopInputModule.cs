// Drives the UI from a mouse and named input axes: mouse buttons become
// pointers, two movement axes and a submit and a cancel button navigate the
// selection. On this platform it runs only with activeOnTouchDevices on.
using UIMath = NorvaEngine.Mathf;

namespace NorvaEngine.EventSystems
{
    public class DesktopInputModule : PointerInputModuleBase
    {
        [SerializeField] string m_HorizontalAxisName = "Horizontal";
        [SerializeField] string m_VerticalAxisName = "Vertical";
        [SerializeField] string m_SubmitButtonName = "Submit";
        [SerializeField] string m_CancelButtonName = "Cancel";
        float m_NextActionTime;
        Vector2 m_LastMousePosition;
        Vector2 m_MousePosition;
        [SerializeField] float m_RepeatsPerSecond = 10f;
        [SerializeField] bool m_ActiveOnTouchDevices = false;

        protected DesktopInputModule() {}

        public string horizontalAxisName { get { return m_HorizontalAxisName; } set { m_HorizontalAxisName = value; } }
        public string verticalAxisName { get { return m_VerticalAxisName; } set { m_VerticalAxisName = value; } }
        public string submitButtonName { get { return m_SubmitButtonName; } set { m_SubmitButtonName = value; } }
        public string cancelButtonName { get { return m_CancelButtonName; } set { m_CancelButtonName = value; } }
        public float repeatsPerSecond { get { return m_RepeatsPerSecond; } set { m_RepeatsPerSecond = value; } }
        public bool activeOnTouchDevices { get { return m_ActiveOnTouchDevices; } set { m_ActiveOnTouchDevices = value; } }
        public int activeInputKind { get { return 0; } }

        public override bool IsSupportedHere() { return m_ActiveOnTouchDevices; }

        public override void PrepareFrame()
        {
            m_LastMousePosition = m_MousePosition;
            m_MousePosition = Input.mousePosition;
        }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            bool wants = Input.GetButtonDown(m_SubmitButtonName);
            wants |= Input.GetButtonDown(m_CancelButtonName);
            wants |= !UIMath.Approximately(Input.GetAxisRaw(m_HorizontalAxisName), 0f);
            wants |= !UIMath.Approximately(Input.GetAxisRaw(m_VerticalAxisName), 0f);
            wants |= (m_MousePosition - m_LastMousePosition).sqrMagnitude > 0f;
            wants |= Input.GetMouseButtonDown(0);
            return wants;
        }

        public override void OnModuleActivated()
        {
            base.OnModuleActivated();
            m_MousePosition = Input.mousePosition;
            m_LastMousePosition = Input.mousePosition;
            GameObject choice = eventSystem.selection;
            if (choice == null)
                choice = eventSystem.previousSelection;
            if (choice == null)
                choice = eventSystem.initialSelection;
            eventSystem.SetSelection(choice, SharedBaseEvent());
        }

        public override void OnModuleDeactivated()
        {
            base.OnModuleDeactivated();
            ResetPointersAndSelection();
        }

        public override void Process()
        {
            bool used = SendUpdateToSelection();
            if (eventSystem.navigationEnabled)
            {
                if (!used)
                    used = SendMoveToSelection();
                if (!used)
                    SendSubmitToSelection();
            }
            ProcessMouse();
        }

        bool SendUpdateToSelection()
        {
            if (eventSystem.selection == null)
                return false;
            BaseEventData data = SharedBaseEvent();
            EventDispatch.Execute(eventSystem.selection, data, EventDispatch.updateSelectedHandler);
            return data.used;
        }

        bool MoveRepeatDue(float now)
        {
            return Input.GetButtonDown(m_HorizontalAxisName) || Input.GetButtonDown(m_VerticalAxisName) || now > m_NextActionTime;
        }

        Vector2 RawMoveVector()
        {
            Vector2 move = new Vector2(Input.GetAxisRaw(m_HorizontalAxisName), Input.GetAxisRaw(m_VerticalAxisName));
            if (Input.GetButtonDown(m_HorizontalAxisName))
                move.x = move.x < 0f ? -1f : (move.x > 0f ? 1f : 0f);
            if (Input.GetButtonDown(m_VerticalAxisName))
                move.y = move.y < 0f ? -1f : (move.y > 0f ? 1f : 0f);
            return move;
        }

        bool SendMoveToSelection()
        {
            float now = Time.unscaledTime;
            if (!MoveRepeatDue(now))
                return false;
            Vector2 move = RawMoveVector();
            MoveEventData data = GetMoveEventData(move.x, move.y, 0.6f);
            if (!UIMath.Approximately(data.moveVector.x, 0f) || !UIMath.Approximately(data.moveVector.y, 0f))
                EventDispatch.Execute(eventSystem.selection, data, EventDispatch.moveHandler);
            m_NextActionTime = now + 1f / m_RepeatsPerSecond;
            return data.used;
        }

        bool SendSubmitToSelection()
        {
            if (eventSystem.selection == null)
                return false;
            BaseEventData data = SharedBaseEvent();
            if (Input.GetButtonDown(m_SubmitButtonName))
                EventDispatch.Execute(eventSystem.selection, data, EventDispatch.submitHandler);
            if (Input.GetButtonDown(m_CancelButtonName))
                EventDispatch.Execute(eventSystem.selection, data, EventDispatch.cancelHandler);
            return data.used;
        }

        static bool MouseInUse(bool pressed, bool released, PointerEventData data)
        {
            return pressed || released || data.HasPointerMoved() || data.HasScrollInput();
        }

        void ProcessMouse()
        {
            MouseButtonSet state = MousePointerRecords();
            bool pressed = state.AnyWentDown();
            bool released = state.AnyWentUp();
            MouseButtonRecord left = state.SlotOf(PointerButton.Left).eventData;
            if (!MouseInUse(pressed, released, left.buttonData))
                return;
            ProcessMouseButton(left);
            ProcessHover(left.buttonData);
            ProcessDragging(left.buttonData);
            MouseButtonRecord right = state.SlotOf(PointerButton.Right).eventData;
            ProcessMouseButton(right);
            ProcessDragging(right.buttonData);
            MouseButtonRecord middle = state.SlotOf(PointerButton.Middle).eventData;
            ProcessMouseButton(middle);
            ProcessDragging(middle.buttonData);
            if (!UIMath.Approximately(left.buttonData.scrollDelta.sqrMagnitude, 0f))
            {
                GameObject scrollHandler = EventDispatch.FindEventHandler<IScrollHandler>(left.buttonData.currentRaycast.gameObject);
                EventDispatch.Execute(scrollHandler, left.buttonData, EventDispatch.scrollHandler);
            }
        }

        void ProcessMouseButton(MouseButtonRecord button)
        {
            PointerEventData data = button.buttonData;
            GameObject over = data.currentRaycast.gameObject;
            if (button.WentDownThisFrame())
            {
                BeginPress(data, over);
                FinishPress(data, over);
            }
            if (button.WentUpThisFrame())
            {
                Release(data, over);
                if (over != data.enterTarget)
                {
                    UpdateHoverTargets(data, null);
                    UpdateHoverTargets(data, over);
                }
            }
        }
    }
}
