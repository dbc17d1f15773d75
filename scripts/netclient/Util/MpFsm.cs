// A small finite-state machine over integer states and transitions.
using System;
using System.Collections.Generic;

namespace Mpx.Util
{
    public class MpFsm
    {
        readonly List<MpFsmState> states = new List<MpFsmState>();
        readonly object stateLock = new object();
        int currentState;

        public void AddAllStates(Type enumType)
        {
            var values = new List<int>();
            foreach (object value in Enum.GetValues(enumType))
                values.Add(Convert.ToInt32(value));
            values.Sort();
            foreach (int value in values)
                AddState(value);
        }

        public void AddState(object state)
        {
            states.Add(new MpFsmState((int)state));
        }

        public void AddStateTransition(object from, object to, object transition)
        {
            int target = (int)to;
            int step = (int)transition;
            var state = FindStateByName(from);
            if (state != null)
                state.AddTransition(step, target);
        }

        public int ApplyTransition(object transition)
        {
            lock (stateLock)
            {
                int step = (int)transition;
                var state = FindStateByName(currentState);
                if (state != null)
                    currentState = state.ApplyTransition(step);
                return currentState;
            }
        }

        public int GetCurrentState()
        {
            lock (stateLock)
                return currentState;
        }

        public void SetCurrentState(object state)
        {
            currentState = (int)state;
        }

        public MpFsmState FindStateByName(object state)
        {
            int name = (int)state;
            foreach (var candidate in states)
                if (candidate.Name == name)
                    return candidate;
            return null;
        }
    }
}
