namespace NorvaEngine.EventSystems
{
    public class PointerButtonSlot
    {
        MouseButtonRecord m_EventData;
        PointerButton m_Button;

        public MouseButtonRecord eventData { get { return m_EventData; } set { m_EventData = value; } }
        public PointerButton button { get { return m_Button; } set { m_Button = value; } }
    }
}
