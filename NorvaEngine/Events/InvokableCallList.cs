// An event's listeners: the persistent calls built from scene data and the
// runtime calls scripts added, and the snapshot an invocation runs.
using System.Collections.Generic;
using System.Reflection;

namespace NorvaEngine.Events
{
    public class InvokableCallList
    {
        readonly List<BaseInvokableCall> m_PersistentCalls = new List<BaseInvokableCall>();
        readonly List<BaseInvokableCall> m_RuntimeCalls = new List<BaseInvokableCall>();

        // The persistent calls, then the runtime calls, as of the last change. An
        // invocation runs the array it started with, and a change makes a new one
        // for the next invocation, so the array is never written while it runs.
        BaseInvokableCall[] m_ExecutingCalls = new BaseInvokableCall[0];
        bool m_NeedsUpdate;

        public int Count { get { return m_PersistentCalls.Count + m_RuntimeCalls.Count; } }

        public void AddPersistentInvokableCall(BaseInvokableCall call)
        {
            m_PersistentCalls.Add(call);
            m_NeedsUpdate = true;
        }

        public void AddListener(BaseInvokableCall call)
        {
            m_RuntimeCalls.Add(call);
            m_NeedsUpdate = true;
        }

        public void RemoveListener(object targetObj, MethodInfo method)
        {
            m_RuntimeCalls.RemoveAll(call => call.Find(targetObj, method));
            m_NeedsUpdate = true;
        }

        public void Clear()
        {
            m_RuntimeCalls.Clear();
            m_NeedsUpdate = true;
        }

        public void ClearPersistent()
        {
            m_PersistentCalls.Clear();
            m_NeedsUpdate = true;
        }

        // Listeners added or removed by a callback count from the next invocation.
        // An invocation from a callback runs the current snapshot and leaves the
        // outer one to go on where it was, so no outer call runs twice; a throwing
        // callback leaves nothing behind to run again.
        public void Invoke(object[] parameters)
        {
            if (m_NeedsUpdate)
            {
                BaseInvokableCall[] calls = new BaseInvokableCall[m_PersistentCalls.Count + m_RuntimeCalls.Count];
                m_PersistentCalls.CopyTo(calls, 0);
                m_RuntimeCalls.CopyTo(calls, m_PersistentCalls.Count);
                m_ExecutingCalls = calls;
                m_NeedsUpdate = false;
            }
            BaseInvokableCall[] executing = m_ExecutingCalls;
            for (int i = 0; i < executing.Length; ++i)
                executing[i].Invoke(parameters);
        }
    }
}
