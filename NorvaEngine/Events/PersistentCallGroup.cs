// An event's persistent listeners in their order; indices are list positions.
using System;
using System.Collections.Generic;

namespace NorvaEngine.Events
{
    [Serializable]
    public class PersistentCallGroup
    {
        [SerializeField] List<PersistentCall> m_Calls = new List<PersistentCall>();

        public int Count { get { return m_Calls.Count; } }

        public PersistentCall GetListener(int index) { return m_Calls[index]; }

        public IEnumerable<PersistentCall> GetListeners() { return m_Calls; }

        public void AddListener() { m_Calls.Add(new PersistentCall()); }

        public void AddListener(PersistentCall call) { m_Calls.Add(call); }

        public void RemoveListener(int index) { m_Calls.RemoveAt(index); }

        public void Clear() { m_Calls.Clear(); }

        public void RegisterEventPersistentListener(int index, Object targetObj, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.EventDefined);
        }

        public void RegisterVoidPersistentListener(int index, Object targetObj, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.Void);
        }

        public void RegisterObjectPersistentListener(int index, Object targetObj, Object argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.Object).arguments.objectArgument = argument;
        }

        public void RegisterIntPersistentListener(int index, Object targetObj, int argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.Int).arguments.intArgument = argument;
        }

        public void RegisterFloatPersistentListener(int index, Object targetObj, float argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.Float).arguments.floatArgument = argument;
        }

        public void RegisterStringPersistentListener(int index, Object targetObj, string argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.String).arguments.stringArgument = argument;
        }

        public void RegisterBoolPersistentListener(int index, Object targetObj, bool argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.Bool).arguments.boolArgument = argument;
        }

        public void UnregisterPersistentListener(int index) { GetListener(index).UnregisterPersistentListener(); }

        // Every call with that target (engine object equality) and method name.
        public void RemoveListeners(Object target, string methodName)
        {
            m_Calls.RemoveAll(call => call.target == target && call.methodName == methodName);
        }

        // The runtime calls of the valid, enabled listeners whose methods exist.
        public void Initialize(InvokableCallList invokableList, NorvaEventBase theEvent)
        {
            foreach (PersistentCall call in m_Calls)
            {
                if (!call.IsValid())
                    continue;
                BaseInvokableCall runtimeCall = call.GetRuntimeCall(theEvent);
                if (runtimeCall != null)
                    invokableList.AddPersistentInvokableCall(runtimeCall);
            }
        }

        PersistentCall Register(int index, Object targetObj, string methodName, PersistentCallMode mode)
        {
            PersistentCall call = GetListener(index);
            call.RegisterPersistentListener(targetObj, methodName);
            call.mode = mode;
            return call;
        }
    }
}
