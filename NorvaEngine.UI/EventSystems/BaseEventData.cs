// The record every UI event carries: its event system and whether a handler used it.
namespace NorvaEngine.EventSystems
{
    public class BaseEventData
    {
        readonly EventSystem m_EventSystem;
        bool m_Used;

        public BaseEventData(EventSystem eventSystem)
        {
            m_EventSystem = eventSystem;
            m_Used = false;
        }

        public EventSystem eventSystem { get { return m_EventSystem; } }

        public void Reset() { m_Used = false; }
        public void Use() { m_Used = true; }
        public bool used { get { return m_Used; } }

        public InputModuleBase activeModule { get { return m_EventSystem.activeModule; } }

        public GameObject selectedObject
        {
            get { return m_EventSystem.selection; }
            set { m_EventSystem.SetSelection(value, this); }
        }
    }
}
