// The managed half of the engine's script update passes: the engine walks its
// update lists and hands out each script call's slot in turn, and the call is made
// here through a delegate bound once, without entering the runtime per call.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    internal static class ScriptUpdateDispatch
    {
        // One delegate per slot; the engine clears the slots it frees.
        static Action[] s_Calls = new Action[256];

        // A pass: every call the engine hands out, in its order, until one raises. The
        // exception is returned for the engine to log (outside this frame, as it logs what
        // any script call raises), and the engine runs the rest of the pass again here.
        static Exception Run(IntPtr pass)
        {
            int slot;
            while ((slot = NextCall(pass)) >= 0)
            {
                try
                {
                    s_Calls[slot]();
                }
                catch (Exception exception)
                {
                    return exception;
                }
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int NextCall(IntPtr pass);
    }
}
