// An element the rebuild registry can queue, logging "name:phase" for each phase it is run for.
using System;
using NorvaEngine.UI;

namespace NorvaEngine.Tests
{
    public class LoggedElement : ICanvasElement
    {
        readonly string m_Name;
        readonly Transform m_Transform;
        public bool throwInFirstPhase;

        public LoggedElement(string name, Transform t)
        {
            m_Name = name;
            m_Transform = t;
        }

        public void RebuildPhase(CanvasUpdatePhase phase)
        {
            EventLog.Lines.Add(m_Name + ":" + (int)phase);
            if (throwInFirstPhase && phase == CanvasUpdatePhase.LayoutPre)
                throw new InvalidOperationException("element failure");
        }

        public Transform transform { get { return m_Transform; } }
        public bool IsGone() { return m_Transform == null; }
    }
}
