// Event invocations against calling the same four delegates directly: each event
// has one persistent listener (a script component's method) and three runtime
// ones. Each loop runs n invocations and returns a count so that the work stays.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using NorvaEngine.Events;

namespace NorvaEngine.Tests
{
    public static class TestNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Component AddScript(GameObject gameObject, Type type);
    }

    public class BenchListener : MonoBehaviour
    {
        public int calls;
        public void Poke() { ++calls; }
        public void Take(string text) { calls += text.Length; }
    }

    public static class EventBench
    {
        static BenchListener s_Listener;
        static int s_Count;
        static NorvaEvent s_Event;
        static NorvaEvent<string> s_StringEvent;
        static NorvaAction[] s_Actions;
        static NorvaAction<string>[] s_StringActions;

        static PersistentCallGroup Group(NorvaEventBase e)
        {
            return (PersistentCallGroup)typeof(NorvaEventBase).GetField("m_PersistentCalls", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(e);
        }

        public static void Setup()
        {
            s_Listener = (BenchListener)TestNative.AddScript(new GameObject("bench"), typeof(BenchListener));
            s_Event = new NorvaEvent();
            Group(s_Event).AddListener();
            Group(s_Event).RegisterVoidPersistentListener(0, s_Listener, "Poke");
            s_StringEvent = new NorvaEvent<string>();
            Group(s_StringEvent).AddListener();
            Group(s_StringEvent).RegisterEventPersistentListener(0, s_Listener, "Take");
            s_Actions = new NorvaAction[] { s_Listener.Poke, () => ++s_Count, () => s_Count += 2, () => s_Count += 3 };
            s_StringActions = new NorvaAction<string>[] { s_Listener.Take, t => ++s_Count, t => s_Count += 2, t => s_Count += 3 };
            for (int i = 1; i < 4; ++i)
            {
                s_Event.AddListener(s_Actions[i]);
                s_StringEvent.AddListener(s_StringActions[i]);
            }
        }

        public static int InvokeEvent(int n)
        {
            for (int i = 0; i < n; i++)
                s_Event.Invoke();
            return s_Count;
        }

        public static int InvokeStringEvent(int n)
        {
            for (int i = 0; i < n; i++)
                s_StringEvent.Invoke("text");
            return s_Count;
        }

        public static int CallDelegates(int n)
        {
            NorvaAction[] actions = s_Actions;
            for (int i = 0; i < n; i++)
                for (int a = 0; a < actions.Length; a++)
                    actions[a]();
            return s_Count;
        }

        public static int CallStringDelegates(int n)
        {
            NorvaAction<string>[] actions = s_StringActions;
            for (int i = 0; i < n; i++)
                for (int a = 0; a < actions.Length; a++)
                    actions[a]("text");
            return s_Count;
        }

        // Bytes the collector's heap grew by over n invocations of both events.
        public static int AllocatedBytes(int n)
        {
            InvokeEvent(100);
            InvokeStringEvent(100);
            long before = GC.GetTotalMemory(false);
            InvokeEvent(n);
            InvokeStringEvent(n);
            return (int)(GC.GetTotalMemory(false) - before);
        }
    }
}
