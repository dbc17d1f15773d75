// A listener stored with its event in scene data: target, method name, how the
// method is called and with what, and whether it is switched on.
using System;
using System.Reflection;

namespace NorvaEngine.Events
{
    [Serializable]
    public class PersistentCall
    {
        [SerializeField] Object m_Target;
        [SerializeField] string m_MethodName;
        [SerializeField] PersistentCallMode m_Mode = PersistentCallMode.EventDefined;
        [SerializeField] CallArguments m_Arguments = new CallArguments();
        [SerializeField] NorvaEventCallState m_CallState = NorvaEventCallState.RuntimeOnly;

        public Object target { get { return m_Target; } }
        public string methodName { get { return m_MethodName; } }
        public PersistentCallMode mode { get { return m_Mode; } set { m_Mode = value; } }
        public CallArguments arguments { get { return m_Arguments; } }
        public NorvaEventCallState callState { get { return m_CallState; } set { m_CallState = value; } }

        // A destroyed target counts as missing.
        public bool IsValid() { return target != null && !string.IsNullOrEmpty(methodName); }

        public void RegisterPersistentListener(Object ttarget, string mmethodName)
        {
            m_Target = ttarget;
            m_MethodName = mmethodName;
        }

        public void UnregisterPersistentListener()
        {
            m_MethodName = string.Empty;
            m_Target = null;
        }

        // The invokable call this listener stands for in theEvent, or null when it
        // is switched off or its method is missing.
        public BaseInvokableCall GetRuntimeCall(NorvaEventBase theEvent)
        {
            if (m_CallState == NorvaEventCallState.Off || theEvent == null)
                return null;
            MethodInfo method = theEvent.FindMethod(this);
            if (method == null)
                return null;
            switch (m_Mode)
            {
                case PersistentCallMode.EventDefined:
                    return theEvent.GetDelegate(target, method);
                case PersistentCallMode.Void:
                    return new InvokableCall(target, method);
                case PersistentCallMode.Object:
                    return GetObjectCall(target, method, m_Arguments);
                case PersistentCallMode.Int:
                    return new CachedInvokableCall<int>(target, method, m_Arguments.intArgument);
                case PersistentCallMode.Float:
                    return new CachedInvokableCall<float>(target, method, m_Arguments.floatArgument);
                case PersistentCallMode.String:
                    return new CachedInvokableCall<string>(target, method, m_Arguments.stringArgument);
                case PersistentCallMode.Bool:
                    return new CachedInvokableCall<bool>(target, method, m_Arguments.boolArgument);
                default:
                    return null;
            }
        }

        // A cached call over the recorded argument type; an unknown type name falls
        // back to the engine object, an argument of another type to null.
        static BaseInvokableCall GetObjectCall(Object target, MethodInfo method, CallArguments arguments)
        {
            Type argumentType = NorvaEventBase.ResolveArgumentType(arguments.objectArgumentAssemblyTypeName);
            Type callType = typeof(CachedInvokableCall<>).MakeGenericType(argumentType);
            ConstructorInfo constructor = callType.GetConstructor(new Type[] { typeof(Object), typeof(MethodInfo), argumentType });
            Object argument = arguments.objectArgument;
            if (argument != null && !argumentType.IsAssignableFrom(argument.GetType()))
                argument = null;
            return constructor.Invoke(new object[] { target, method, argument }) as BaseInvokableCall;
        }
    }
}
