// Scripts the script-component benchmarks drive, and the managed loops they are measured against.
using System;
using NorvaEngine;

namespace ScriptTests
{
    public class BenchUpdater : MonoBehaviour
    {
        public static int Calls;
        public virtual void Tick() { ++Calls; }
        void Update() { ++Calls; }
        void Ping() { ++Calls; }
    }

    // Counts the activation messages it gets.
    public class BenchToggled : MonoBehaviour
    {
        public static int Messages;
        void OnEnable() { ++Messages; }
        void OnDisable() { ++Messages; }
    }

    public static class BenchLoops
    {
        static BenchUpdater[] s_Items;
        static Action s_Ping;

        public static void Keep(BenchUpdater[] items)
        {
            s_Items = items;
            s_Ping = (Action)Delegate.CreateDelegate(typeof(Action), items[0], "Ping");
        }

        // The same virtual calls as an Update pass, made inside one managed method.
        public static void TickAll()
        {
            BenchUpdater[] items = s_Items;
            for (int i = 0; i < items.Length; ++i)
                items[i].Tick();
        }

        // The receiver called through a delegate made once.
        public static void DelegateCalls(int count)
        {
            Action ping = s_Ping;
            for (int i = 0; i < count; ++i)
                ping();
        }

        public static void SendMessages(GameObject target, int count)
        {
            for (int i = 0; i < count; ++i)
                target.SendMessage("Ping");
        }
    }
}
