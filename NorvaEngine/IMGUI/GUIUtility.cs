// The GUI pass's services that controls share: the hot control (the one that
// owns the mouse), the keyboard control and the per-control state objects.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class GUIUtility
    {
        static readonly Dictionary<int, object> s_StateCache = new Dictionary<int, object>();

        public GUIUtility() { }

        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        // The system clipboard's text (the platform's copy buffer).
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // The control's state object of exactly type t; a new one replaces anything else stored under the ID.
        public static object GetStateObject(Type t, int controlID)
        {
            object stored;
            if (s_StateCache.TryGetValue(controlID, out stored) && stored.GetType() == t)
                return stored;
            object made = Activator.CreateInstance(t);
            s_StateCache[controlID] = made;
            return made;
        }

        // The stored object when t accepts it, else null; never creates one.
        public static object QueryStateObject(Type t, int controlID)
        {
            object stored;
            s_StateCache.TryGetValue(controlID, out stored);
            return t.IsInstanceOfType(stored) ? stored : null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHotControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetHotControl(int value);
    }
}
