// One state of MpFsm with its transition table.
using System.Collections.Generic;

namespace Mpx.Util
{
    public class MpFsmState
    {
        int name;
        readonly Dictionary<int, int> transitions = new Dictionary<int, int>();

        public MpFsmState(int name)
        {
            this.name = name;
        }

        public int Name { get { return name; } set { name = value; } }

        public void AddTransition(int transition, int target)
        {
            transitions[transition] = target;
        }

        public int ApplyTransition(int transition)
        {
            int target;
            return transitions.TryGetValue(transition, out target) ? target : name;
        }
    }
}
