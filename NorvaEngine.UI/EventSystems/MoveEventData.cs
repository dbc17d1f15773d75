namespace NorvaEngine.EventSystems
{
    public class MoveEventData : BaseEventData
    {
        Vector2 m_MoveVector;
        NavigationDirection m_Direction = NavigationDirection.None;

        public MoveEventData(EventSystem eventSystem) : base(eventSystem) {}

        public Vector2 moveVector { get { return m_MoveVector; } set { m_MoveVector = value; } }
        public NavigationDirection direction { get { return m_Direction; } set { m_Direction = value; } }
    }
}
