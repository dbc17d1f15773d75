// Keeps at most one of its toggles on and, unless switching off is allowed,
// at least one.
using System;
using System.Collections.Generic;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public class ToggleSet : UIBehaviourBase
    {
        readonly List<Toggle> m_Members = new List<Toggle>();
        [SerializeField] bool m_AllowNoneOn;

        protected ToggleSet() {}

        public bool allowNoneOn { get { return m_AllowNoneOn; } set { m_AllowNoneOn = value; } }

        void RequireMember(Toggle toggle)
        {
            if (toggle == null || !m_Members.Contains(toggle))
                throw new ArgumentException(string.Format("Toggle {0} is not part of ToggleSet {1}", new object[] { toggle, this }));
        }

        public void OnMemberTurnedOn(Toggle toggle)
        {
            RequireMember(toggle);
            for (int i = 0; i < m_Members.Count; i++)
            {
                if (m_Members[i] == toggle)
                    continue;
                m_Members[i].isChecked = false;
            }
        }

        public void AddMember(Toggle toggle)
        {
            if (!m_Members.Contains(toggle))
                m_Members.Add(toggle);
        }

        public void RemoveMember(Toggle toggle)
        {
            if (m_Members.Contains(toggle))
                m_Members.Remove(toggle);
        }

        public bool AnyOn()
        {
            for (int i = 0; i < m_Members.Count; i++)
                if (m_Members[i].isChecked)
                    return true;
            return false;
        }

        public IEnumerable<Toggle> MembersOn()
        {
            for (int i = 0; i < m_Members.Count; i++)
                if (m_Members[i].isChecked)
                    yield return m_Members[i];
        }

        public void TurnAllOff()
        {
            bool allowed = m_AllowNoneOn;
            m_AllowNoneOn = true;
            for (int i = 0; i < m_Members.Count; i++)
                m_Members[i].isChecked = false;
            m_AllowNoneOn = allowed;
        }
    }
}
