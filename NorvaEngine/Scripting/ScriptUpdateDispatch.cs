// The managed half of the engine's script update passes: the engine walks its
// update lists and hands out each script call's slot in turn, and the call is made
// here through a delegate bound once, without entering the runtime per call. A pass
// over a list that changed in nothing since its last pass replays that pass from the
// list's own array of delegates, until the engine's update pass epoch moves.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NorvaEngine
{
    internal static class ScriptUpdateDispatch
    {
        // The engine's replay of a recorded list, at the pass's address.
        [StructLayout(LayoutKind.Sequential)]
        unsafe struct Replay
        {
            public uint* epochWord;
            // The entry whose turn is next.
            public int next;
            // Entries to replay; 0 when the pass is not replayed.
            public int count;
            // The epoch the recording holds for.
            public uint epoch;
            // The list's array in s_Lists.
            public int list;
        }

        // One delegate per slot; the engine clears the slots it frees.
        static Action[] s_Calls = new Action[256];
        // Per recorded list, the delegates in the list's order; null where the engine
        // makes the entry's call.
        static Action[][] s_Lists = new Action[8][];

        // A pass: the recorded calls while nothing changes, then every call the engine
        // hands out, in its order, until one raises. The exception is returned for the
        // engine to log (outside this frame, as it logs what any script call raises), and
        // the engine runs the rest of the pass again here.
        static unsafe Exception Run(IntPtr pass)
        {
            Replay* replay = (Replay*)pass;
            int count = replay->count;
            Action[] calls = count > 0 && replay->list < s_Lists.Length ? s_Lists[replay->list] : null;
            // (Without the list's array, NextCall leaves the replay where it stands.)
            if (calls == null || calls.Length < count)
                count = 0;
            try
            {
                if (count > 0)
                {
                    uint* word = replay->epochWord;
                    uint epoch = replay->epoch;
                    int next;
                    while ((next = replay->next) < count && *word == epoch)
                    {
                        replay->next = next + 1;
                        Action call = calls[next];
                        if (call != null)
                        {
                            call();
                            continue;
                        }
                        int recorded = CallRecorded(pass);
                        if (recorded >= 0)
                            s_Calls[recorded]();
                    }
                }
                int slot;
                while ((slot = NextCall(pass)) >= 0)
                    s_Calls[slot]();
            }
            catch (Exception exception)
            {
                return exception;
            }
            return null;
        }

        // Binds the method on the target to the slot; false when it is no parameterless
        // method without a result.
        static bool Bind(int slot, object target, MethodInfo method)
        {
            Action call = Delegate.CreateDelegate(typeof(Action), target, method, false) as Action;
            if (call == null)
                return false;
            if (slot >= s_Calls.Length)
                Array.Resize(ref s_Calls, Math.Max(slot + 1, s_Calls.Length * 2));
            s_Calls[slot] = call;
            return true;
        }

        // The list's array from the slots the engine recorded (negative: no delegate).
        static unsafe void Fill(int list, IntPtr slots, int count)
        {
            if (list >= s_Lists.Length)
                Array.Resize(ref s_Lists, Math.Max(list + 1, s_Lists.Length * 2));
            Action[] calls = s_Lists[list];
            if (calls == null || calls.Length < count)
                calls = s_Lists[list] = new Action[count + count / 4];
            int* slot = (int*)slots;
            for (int i = 0; i < count; ++i)
                calls[i] = slot[i] >= 0 ? s_Calls[slot[i]] : null;
            Array.Clear(calls, count, calls.Length - count);
        }

        // Drops every list's delegates (the engine records the lists again).
        static void ClearLists()
        {
            foreach (Action[] calls in s_Lists)
                if (calls != null)
                    Array.Clear(calls, 0, calls.Length);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int NextCall(IntPtr pass);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int CallRecorded(IntPtr pass);
    }
}
