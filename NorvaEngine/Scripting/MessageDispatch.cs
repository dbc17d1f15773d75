// The managed half of SendMessage from script code: the engine walks the game
// object's components and hands out each script component in turn; a receiver
// without parameters or result is called here through a delegate its instance
// bound once, without entering the runtime per receiver. The engine calls the others.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    internal static class MessageDispatch
    {
        // One send's place in the component list; only the engine reads and writes it.
#pragma warning disable 169, 649
        internal struct Walk
        {
            int m_Started;
            internal int m_FromComponent;
            int m_GameObjectID;
            int m_Next;
            int m_ReceiverID;
        }
#pragma warning restore 169, 649

        // What an instance keeps for a name it has no receiver for, or one the engine calls.
        internal static readonly Action NoReceiver = new Action(Nothing);
        internal static readonly Action EngineCalls = new Action(Nothing);

        const int kNoReceiver = 0;
        const int kDirectReceiver = 1;

        static void Nothing() {}

        internal static void Send(Object sender, bool fromComponent, string name, object value)
        {
            Walk walk = new Walk();
            walk.m_FromComponent = fromComponent ? 1 : 0;
            MonoBehaviour script;
            // Compared as plain references: the engine's object equality would ask native code.
            while ((object)(script = NextScript(sender, ref walk)) != null)
            {
                // The name this instance was sent last is looked at first.
                Action call = (object)script.m_LastMessageName == (object)name
                    ? script.m_LastMessageCall
                    : script.MessageCall(name, ref walk);
                if ((object)call == (object)NoReceiver)
                    continue;
                if ((object)call == (object)EngineCalls)
                {
                    CallReceiver(name, value, ref walk);
                    continue;
                }
                try
                {
                    call();
                }
                catch (Exception exception)
                {
                    LogException(exception, ref walk);
                }
            }
        }

        // What the name reaches on the script last handed out, bound to it.
        internal static Action Bind(MonoBehaviour script, string name, ref Walk walk)
        {
            object method;
            int kind = FindReceiver(name, ref walk, out method);
            if (kind == kNoReceiver)
                return NoReceiver;
            MethodInfo info = method as MethodInfo;
            Action call = kind == kDirectReceiver && (object)info != null
                ? Delegate.CreateDelegate(typeof(Action), script, info, false) as Action
                : null;
            return (object)call != null ? call : EngineCalls;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern MonoBehaviour NextScript(Object sender, ref Walk walk);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int FindReceiver(string name, ref Walk walk, out object method);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void CallReceiver(string name, object value, ref Walk walk);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void LogException(Exception exception, ref Walk walk);
    }

    public partial class MonoBehaviour
    {
        // What messages by name reach on this instance, in the order first sent: its
        // class is fixed, so what a name finds never changes.
        string[] m_MessageNames;
        Action[] m_MessageCalls;
        int m_MessageCount;
        internal string m_LastMessageName;
        internal Action m_LastMessageCall;

        internal Action MessageCall(string name, ref MessageDispatch.Walk walk)
        {
            Action call = FindMessageCall(name, ref walk);
            m_LastMessageName = name;
            m_LastMessageCall = call;
            return call;
        }

        Action FindMessageCall(string name, ref MessageDispatch.Walk walk)
        {
            string[] names = m_MessageNames;
            int count = m_MessageCount;
            for (int i = 0; i < count; ++i)
                if ((object)names[i] == (object)name)
                    return m_MessageCalls[i];
            for (int i = 0; i < count; ++i)
                if (string.Equals(names[i], name))
                    return m_MessageCalls[i];
            Action call = MessageDispatch.Bind(this, name, ref walk);
            if (names == null)
            {
                m_MessageNames = new string[2];
                m_MessageCalls = new Action[2];
            }
            else if (count == names.Length)
            {
                Array.Resize(ref m_MessageNames, count * 2);
                Array.Resize(ref m_MessageCalls, count * 2);
            }
            m_MessageNames[count] = name;
            m_MessageCalls[count] = call;
            m_MessageCount = count + 1;
            return call;
        }
    }
}
