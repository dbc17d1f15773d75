// A component whose handlers the hook tests reach by name: it declares them in
// the kit's member table, and records what ran.
using System.Collections.Generic;
using NorvaEngine;

namespace UIKitTests
{
    public class Handlers : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();
        public List<UIEventHook> hooks = new List<UIEventHook>();
        public int count = 7;

        static Handlers()
        {
            UIMemberTable.AddHandler<Handlers>("First", h => h.First());
            UIMemberTable.AddHandler<Handlers>("Throws", h => h.Throws());
            UIMemberTable.AddHandler<Handlers>("Last", h => h.Last());
            UIMemberTable.AddHandler<Handlers, int>("Takes", (h, n) => h.Takes(n));
            UIMemberTable.AddMember<Handlers>("count", typeof(int), h => h.count);
        }

        void First() { log.Add("First"); }

        void Throws()
        {
            log.Add("Throws");
            throw new System.InvalidOperationException("thrown on purpose");
        }

        void Last() { log.Add("Last"); }

        void Takes(int n) { log.Add("Takes(" + n + ")"); }

        // Not declared: scene data must not reach it.
        void Hidden() { log.Add("Hidden"); }
    }
}
