// An event's listeners: the persistent calls built from scene data, the runtime
// calls scripts added, and the snapshot an invocation runs.
using System.Collections.Generic;
using System.Reflection;

namespace NorvaEngine.Events
{
    public class InvokableCallList
    {
        readonly List<BaseInvokableCall> m_PersistentCalls = new List<BaseInvokableCall>();
        readonly List<BaseInvokableCall> m_RuntimeCalls = new List<BaseInvokableCall>();
        readonly List<BaseInvokableCall> m_ExecutingCalls = new List<BaseInvokableCall>();

        public int Count { get { return m_PersistentCalls.Count + m_RuntimeCalls.Count; } }

        public void AddPersistentInvokableCall(BaseInvokableCall call) { m_PersistentCalls.Add(call); }

        public void AddListener(BaseInvokableCall call) { m_RuntimeCalls.Add(call); }

        public void RemoveListener(object targetObj, MethodInfo method)
        {
            m_RuntimeCalls.RemoveAll(call => call.Find(targetObj, method));
        }

        public void Clear() { m_RuntimeCalls.Clear(); }

        public void ClearPersistent() { m_PersistentCalls.Clear(); }

        // Runs a snapshot of the persistent, then the runtime calls: listeners added
        // or removed meanwhile count from the next invocation. An invocation from a
        // callback runs a snapshot of its own behind the outer one and takes it away
        // again, so the outer calls never run twice; a throwing callback still
        // leaves the list as it found it.
        public void Invoke(object[] parameters)
        {
            int start = m_ExecutingCalls.Count;
            for (int i = 0; i < m_PersistentCalls.Count; ++i)
                m_ExecutingCalls.Add(m_PersistentCalls[i]);
            for (int i = 0; i < m_RuntimeCalls.Count; ++i)
                m_ExecutingCalls.Add(m_RuntimeCalls[i]);
            int end = m_ExecutingCalls.Count;
            try
            {
                for (int i = start; i < end; ++i)
                    m_ExecutingCalls[i].Invoke(parameters);
            }
            finally
            {
                m_ExecutingCalls.RemoveRange(start, m_ExecutingCalls.Count - start);
            }
        }
    }
}
