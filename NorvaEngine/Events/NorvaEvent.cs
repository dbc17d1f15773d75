// The events scripts expose and subscribe to, with no argument up to four typed
// arguments. An invocation reuses the event's own argument array.
using System;
using System.Reflection;

namespace NorvaEngine.Events
{
    [Serializable]
    public class NorvaEvent : NorvaEventBase
    {
        readonly object[] m_InvokeArray = new object[0];

        public NorvaEvent() {}

        public void AddListener(NorvaAction call) { AddCall(new InvokableCall(call)); }

        public void RemoveListener(NorvaAction call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethod_Impl(string name, object targetObj) { return GetValidMethodInfo(targetObj, name, new Type[0]); }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction) { return new InvokableCall(target, theFunction); }

        public void Invoke()
        {

            base.Invoke(m_InvokeArray);
        }
    }

    [Serializable]
    public class NorvaEvent<T0> : NorvaEventBase
    {
        readonly object[] m_InvokeArray = new object[1];

        public NorvaEvent() {}

        public void AddListener(NorvaAction<T0> call) { AddCall(new InvokableCall<T0>(call)); }

        public void RemoveListener(NorvaAction<T0> call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethod_Impl(string name, object targetObj) { return GetValidMethodInfo(targetObj, name, new Type[] { typeof(T0) }); }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction) { return new InvokableCall<T0>(target, theFunction); }

        public void Invoke(T0 arg0)
        {
            m_InvokeArray[0] = arg0;
            base.Invoke(m_InvokeArray);
        }
    }

    [Serializable]
    public class NorvaEvent<T0, T1> : NorvaEventBase
    {
        readonly object[] m_InvokeArray = new object[2];

        public NorvaEvent() {}

        public void AddListener(NorvaAction<T0, T1> call) { AddCall(new InvokableCall<T0, T1>(call)); }

        public void RemoveListener(NorvaAction<T0, T1> call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethod_Impl(string name, object targetObj) { return GetValidMethodInfo(targetObj, name, new Type[] { typeof(T0), typeof(T1) }); }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction) { return new InvokableCall<T0, T1>(target, theFunction); }

        public void Invoke(T0 arg0, T1 arg1)
        {
            m_InvokeArray[0] = arg0;
            m_InvokeArray[1] = arg1;
            base.Invoke(m_InvokeArray);
        }
    }

    [Serializable]
    public class NorvaEvent<T0, T1, T2> : NorvaEventBase
    {
        readonly object[] m_InvokeArray = new object[3];

        public NorvaEvent() {}

        public void AddListener(NorvaAction<T0, T1, T2> call) { AddCall(new InvokableCall<T0, T1, T2>(call)); }

        public void RemoveListener(NorvaAction<T0, T1, T2> call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethod_Impl(string name, object targetObj) { return GetValidMethodInfo(targetObj, name, new Type[] { typeof(T0), typeof(T1), typeof(T2) }); }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction) { return new InvokableCall<T0, T1, T2>(target, theFunction); }

        public void Invoke(T0 arg0, T1 arg1, T2 arg2)
        {
            m_InvokeArray[0] = arg0;
            m_InvokeArray[1] = arg1;
            m_InvokeArray[2] = arg2;
            base.Invoke(m_InvokeArray);
        }
    }

    [Serializable]
    public class NorvaEvent<T0, T1, T2, T3> : NorvaEventBase
    {
        readonly object[] m_InvokeArray = new object[4];

        public NorvaEvent() {}

        public void AddListener(NorvaAction<T0, T1, T2, T3> call) { AddCall(new InvokableCall<T0, T1, T2, T3>(call)); }

        public void RemoveListener(NorvaAction<T0, T1, T2, T3> call) { RemoveListener(call.Target, call.Method); }

        protected override MethodInfo FindMethod_Impl(string name, object targetObj) { return GetValidMethodInfo(targetObj, name, new Type[] { typeof(T0), typeof(T1), typeof(T2), typeof(T3) }); }

        internal override BaseInvokableCall GetDelegate(object target, MethodInfo theFunction) { return new InvokableCall<T0, T1, T2, T3>(target, theFunction); }

        public void Invoke(T0 arg0, T1 arg1, T2 arg2, T3 arg3)
        {
            m_InvokeArray[0] = arg0;
            m_InvokeArray[1] = arg1;
            m_InvokeArray[2] = arg2;
            m_InvokeArray[3] = arg3;
            base.Invoke(m_InvokeArray);
        }
    }
}
