// The call log the fixture scripts write and the tests read, and the test-only
// calls into the native side.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NorvaEngine;

namespace ScriptTests
{
    public static class CallLog
    {
        static readonly List<string> s_Calls = new List<string>();

        public static void Add(string call) { s_Calls.Add(call); }
        public static void Add(Component source, string call) { s_Calls.Add(source.gameObject.name + "." + call); }

        // The calls so far, comma-separated, forgotten as they are returned.
        public static string Take()
        {
            string text = string.Join(",", s_Calls.ToArray());
            s_Calls.Clear();
            return text;
        }
    }

    public static class TestNative
    {
        // Destroys the component (or the game object with its hierarchy) at once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(Object target);

        // Adds a script component of the named fixture script to the game object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern MonoBehaviour AddScript(GameObject gameObject, string scriptName);

        // The engine's count of script component constructors running on this thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ConstructorDepth();
    }
}
