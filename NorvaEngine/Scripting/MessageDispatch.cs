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
        internal unsafe struct Walk
        {
            internal Object m_Sender;
            internal uint* m_ListEpoch;
            int m_Started;
            internal int m_FromComponent;
            int m_GameObjectID;
            int m_Next;
            int m_ReceiverID;
            internal int m_MoreScripts;
            internal uint m_Epoch;
        }
#pragma warning restore 169, 649

        internal const int kNoReceiver = 0;
        internal const int kDirectReceiver = 1;
        internal const int kEngineReceiver = 2;

        internal static unsafe void Send(Object sender, int fromComponent, string name, object value)
        {
            Walk walk = new Walk();
            walk.m_Sender = sender;
            walk.m_FromComponent = fromComponent;
            MonoBehaviour script;
            // Compared as plain references: the engine's object equality would ask native code.
            while ((object)(script = NextScript(ref walk)) != null)
            {
                // The name this instance was sent last is looked at first.
                Action call = (object)script.m_LastMessageName == (object)name
                    ? script.m_LastMessageCall
                    : script.MessageCall(name, ref walk);
                if ((object)call != null)
                {
                    try
                    {
                        call();
                    }
                    catch (Exception exception)
                    {
                        LogException(exception, ref walk);
                    }
                }
                else if (script.m_LastMessageKind == kEngineReceiver)
                    CallReceiver(name, value, ref walk);
                // No script entry left and no component list changed: the next step
                // would find nothing.
                if (walk.m_MoreScripts == 0 && *walk.m_ListEpoch == walk.m_Epoch)
                    break;
            }
        }

        // What the name reaches on the script last handed out, and the delegate bound to
        // it for a direct receiver.
        internal static int Bind(MonoBehaviour script, string name, ref Walk walk, out Action call)
        {
            call = null;
            object method;
            int kind = FindReceiver(name, ref walk, out method);
            if (kind != kDirectReceiver)
                return kind;
            MethodInfo info = method as MethodInfo;
            if ((object)info != null)
                call = Delegate.CreateDelegate(typeof(Action), script, info, false) as Action;
            return (object)call != null ? kDirectReceiver : kEngineReceiver;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern MonoBehaviour NextScript(ref Walk walk);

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
        // class is fixed, so what a name finds never changes. A direct receiver has its
        // bound delegate.
        string[] m_MessageNames;
        Action[] m_MessageCalls;
        int[] m_MessageKinds;
        int m_MessageCount;
        internal string m_LastMessageName;
        internal Action m_LastMessageCall;
        internal int m_LastMessageKind;

        // The delegate of a direct receiver, else null (m_LastMessageKind tells which).
        internal Action MessageCall(string name, ref MessageDispatch.Walk walk)
        {
            int index = FindMessageCall(name, ref walk);
            m_LastMessageName = name;
            m_LastMessageCall = m_MessageCalls[index];
            m_LastMessageKind = m_MessageKinds[index];
            return m_LastMessageCall;
        }

        int FindMessageCall(string name, ref MessageDispatch.Walk walk)
        {
            string[] names = m_MessageNames;
            int count = m_MessageCount;
            for (int i = 0; i < count; ++i)
                if ((object)names[i] == (object)name)
                    return i;
            for (int i = 0; i < count; ++i)
                if (string.Equals(names[i], name))
                    return i;
            Action call;
            int kind = MessageDispatch.Bind(this, name, ref walk, out call);
            if (names == null)
            {
                m_MessageNames = new string[2];
                m_MessageCalls = new Action[2];
                m_MessageKinds = new int[2];
            }
            else if (count == names.Length)
            {
                Array.Resize(ref m_MessageNames, count * 2);
                Array.Resize(ref m_MessageCalls, count * 2);
                Array.Resize(ref m_MessageKinds, count * 2);
            }
            m_MessageNames[count] = name;
            m_MessageCalls[count] = call;
            m_MessageKinds[count] = kind;
            m_MessageCount = count + 1;
            return count;
        }
    }
}
