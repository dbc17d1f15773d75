// What every event shares: its persistent listeners (stored with it in scene
// data, turned into calls on the first invocation after a change), its runtime
// listeners, and the reflective lookup of a persistent listener's method.
using System;
using System.Reflection;

namespace NorvaEngine.Events
{
    [Serializable]
    public abstract class NorvaEventBase : ISerializationCallbackReceiver
    {
        [NonSerialized] readonly InvokableCallList m_Calls;
        [SerializeField] PersistentCallGroup m_PersistentCalls;
        // Written with the event into scene data for the tools that read it; the player never reads it.
#pragma warning disable 414
        [SerializeField] string m_TypeName;
#pragma warning restore 414
        [NonSerialized] bool m_CallsDirty = true;

        protected NorvaEventBase()
        {
            m_CallsDirty = true;
            m_Calls = new InvokableCallList();
            m_PersistentCalls = new PersistentCallGroup();
            m_TypeName = GetType().AssemblyQualifiedName;
        }

        void ISerializationCallbackReceiver.OnBeforeSerialize() {}

        void ISerializationCallbackReceiver.OnAfterDeserialize()
        {
            DirtyPersistentCalls();
            m_TypeName = GetType().AssemblyQualifiedName;
        }

        protected abstract MethodInfo FindMethod_Impl(string name, object targetObj);

        internal abstract BaseInvokableCall GetDelegate(object target, MethodInfo theFunction);

        public MethodInfo FindMethod(PersistentCall call)
        {
            Type argumentType = ResolveArgumentType(call.arguments.objectArgumentAssemblyTypeName);
            return FindMethod(call.methodName, call.target, call.mode, argumentType);
        }

        public MethodInfo FindMethod(string name, object listener, PersistentCallMode mode, Type argumentType)
        {
            switch (mode)
            {
                case PersistentCallMode.EventDefined:
                    return FindMethod_Impl(name, listener);
                case PersistentCallMode.Void:
                    return GetValidMethodInfo(listener, name, new Type[0]);
                case PersistentCallMode.Object:
                    return GetValidMethodInfo(listener, name, new Type[] { argumentType ?? typeof(Object) });
                case PersistentCallMode.Int:
                    return GetValidMethodInfo(listener, name, new Type[] { typeof(int) });
                case PersistentCallMode.Float:
                    return GetValidMethodInfo(listener, name, new Type[] { typeof(float) });
                case PersistentCallMode.String:
                    return GetValidMethodInfo(listener, name, new Type[] { typeof(string) });
                case PersistentCallMode.Bool:
                    return GetValidMethodInfo(listener, name, new Type[] { typeof(bool) });
                default:
                    return null;
            }
        }

        // The recorded type when its name resolves, else the engine object's.
        internal static Type ResolveArgumentType(string assemblyTypeName)
        {
            if (string.IsNullOrEmpty(assemblyTypeName))
                return typeof(Object);
            return Type.GetType(assemblyTypeName, false) ?? typeof(Object);
        }

        void DirtyPersistentCalls()
        {
            m_Calls.ClearPersistent();
            m_CallsDirty = true;
        }

        void RebuildPersistentCallsIfNeeded()
        {
            if (m_CallsDirty)
            {
                m_PersistentCalls.Initialize(m_Calls, this);
                m_CallsDirty = false;
            }
        }

        public int GetPersistentEventCount() { return m_PersistentCalls.Count; }

        public Object GetPersistentTarget(int index)
        {
            PersistentCall call = index >= 0 && index < m_PersistentCalls.Count ? m_PersistentCalls.GetListener(index) : null;
            return call != null ? call.target : null;
        }

        public string GetPersistentMethodName(int index)
        {
            PersistentCall call = index >= 0 && index < m_PersistentCalls.Count ? m_PersistentCalls.GetListener(index) : null;
            return call != null ? call.methodName : string.Empty;
        }

        public void SetPersistentListenerState(int index, NorvaEventCallState state)
        {
            if (index >= 0 && index < m_PersistentCalls.Count)
                m_PersistentCalls.GetListener(index).callState = state;
            DirtyPersistentCalls();
        }

        protected void AddListener(object targetObj, MethodInfo method) { m_Calls.AddListener(GetDelegate(targetObj, method)); }

        internal void AddCall(BaseInvokableCall call) { m_Calls.AddListener(call); }

        protected void RemoveListener(object targetObj, MethodInfo method) { m_Calls.RemoveListener(targetObj, method); }

        public void RemoveAllListeners() { m_Calls.Clear(); }

        protected void Invoke(object[] parameters)
        {
            RebuildPersistentCallsIfNeeded();
            m_Calls.Invoke(parameters);
        }

        public override string ToString() { return base.ToString() + ScriptTexts.EventTextSeparator + GetType().FullName; }

        // An instance method of the target's class or a base class below object,
        // whose parameters agree with the requested types in being primitive.
        // Static methods are never found.
        public static MethodInfo GetValidMethodInfo(object obj, string functionName, Type[] argumentTypes)
        {
            Type type = obj.GetType();
            while (type != typeof(object) && type != null)
            {
                MethodInfo method = type.GetMethod(functionName, BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic, null,
                                                   argumentTypes, null);
                if (method != null)
                {
                    ParameterInfo[] parameters = method.GetParameters();
                    bool agree = true;
                    for (int i = 0; i < parameters.Length && i < argumentTypes.Length; ++i)
                    {
                        if (argumentTypes[i].IsPrimitive != parameters[i].ParameterType.IsPrimitive)
                        {
                            agree = false;
                            break;
                        }
                    }
                    if (agree)
                        return method;
                }
                type = type.BaseType;
            }
            return null;
        }
    }
}
