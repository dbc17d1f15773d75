// The record of one pointer (a mouse button or a finger), kept and reused by its input module.
using System.Text;

namespace NorvaEngine.EventSystems
{
    public class PointerEventData : BaseEventData
    {
        GameObject m_PressTarget;
        GameObject m_EnterTarget;
        GameObject m_LastPressTarget;
        GameObject m_RawPressTarget;
        GameObject m_DragTarget;
        RaycastResult m_CurrentRaycast;
        RaycastResult m_PressRaycast;
        bool m_ClickEligible;
        int m_PointerId = -1;
        Vector2 m_Position;
        Vector2 m_Delta;
        Vector2 m_PressStartPosition;
        Vector3 m_WorldPosition;
        Vector3 m_WorldNormal;
        float m_ClickTime;
        int m_ClickCount;
        Vector2 m_ScrollDelta;
        bool m_ApplyDragThreshold = true;
        bool m_Dragging;
        PointerButton m_Button = PointerButton.Left;

        public PointerEventData(EventSystem eventSystem) : base(eventSystem) {}

        public GameObject pressTarget
        {
            get { return m_PressTarget; }
            set
            {
                if (m_PressTarget == value)
                    return;
                m_LastPressTarget = m_PressTarget;
                m_PressTarget = value;
            }
        }

        public GameObject enterTarget { get { return m_EnterTarget; } set { m_EnterTarget = value; } }
        public GameObject lastPressTarget { get { return m_LastPressTarget; } }
        public GameObject rawPressTarget { get { return m_RawPressTarget; } set { m_RawPressTarget = value; } }
        public GameObject dragTarget { get { return m_DragTarget; } set { m_DragTarget = value; } }
        public RaycastResult currentRaycast { get { return m_CurrentRaycast; } set { m_CurrentRaycast = value; } }
        public RaycastResult pressRaycast { get { return m_PressRaycast; } set { m_PressRaycast = value; } }
        public bool clickEligible { get { return m_ClickEligible; } set { m_ClickEligible = value; } }
        public int pointerId { get { return m_PointerId; } set { m_PointerId = value; } }
        public Vector2 position { get { return m_Position; } set { m_Position = value; } }
        public Vector2 delta { get { return m_Delta; } set { m_Delta = value; } }
        public Vector2 pressStartPosition { get { return m_PressStartPosition; } set { m_PressStartPosition = value; } }
        public Vector3 worldPosition { get { return m_WorldPosition; } set { m_WorldPosition = value; } }
        public Vector3 worldNormal { get { return m_WorldNormal; } set { m_WorldNormal = value; } }
        public float clickTime { get { return m_ClickTime; } set { m_ClickTime = value; } }
        public int clickCount { get { return m_ClickCount; } set { m_ClickCount = value; } }
        public Vector2 scrollDelta { get { return m_ScrollDelta; } set { m_ScrollDelta = value; } }
        public bool applyDragThreshold { get { return m_ApplyDragThreshold; } set { m_ApplyDragThreshold = value; } }
        public bool dragging { get { return m_Dragging; } set { m_Dragging = value; } }
        public PointerButton button { get { return m_Button; } set { m_Button = value; } }

        public bool HasPointerMoved() { return m_Delta.sqrMagnitude > 0f; }
        public bool HasScrollInput() { return m_ScrollDelta.sqrMagnitude > 0f; }

        public Camera enterCamera
        {
            get { return m_CurrentRaycast.module == null ? null : m_CurrentRaycast.module.eventCamera; }
        }

        public Camera pressCamera
        {
            get { return m_PressRaycast.module == null ? null : m_PressRaycast.module.eventCamera; }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("<b>Position</b>: " + m_Position);
            text.AppendLine("<b>delta</b>: " + m_Delta);
            text.AppendLine("<b>clickEligible</b>: " + m_ClickEligible);
            text.AppendLine("<b>enterTarget</b>: " + Name(m_EnterTarget));
            text.AppendLine("<b>pressTarget</b>: " + Name(m_PressTarget));
            text.AppendLine("<b>lastPressTarget</b>: " + Name(m_LastPressTarget));
            text.AppendLine("<b>dragTarget</b>: " + Name(m_DragTarget));
            text.AppendLine("<b>Use Drag Threshold</b>: " + m_ApplyDragThreshold);
            return text.ToString();
        }

        static string Name(GameObject o) { return o != null ? o.ToString() : ""; }
    }
}
