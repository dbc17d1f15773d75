// Scripts the script-component benchmarks drive, and the managed loops they are measured against.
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

    public static class BenchLoops
    {
        static BenchUpdater[] s_Items;

        public static void Keep(BenchUpdater[] items) { s_Items = items; }

        // The same virtual calls as an Update pass, made inside one managed method.
        public static void TickAll()
        {
            BenchUpdater[] items = s_Items;
            for (int i = 0; i < items.Length; ++i)
                items[i].Tick();
        }

        public static void DirectCalls(BenchUpdater target, int count)
        {
            for (int i = 0; i < count; ++i)
                target.Tick();
        }

        public static void SendMessages(GameObject target, int count)
        {
            for (int i = 0; i < count; ++i)
                target.SendMessage("Ping");
        }
    }
}
