// The object-model host's test calls, as this assembly binds them.
using System;
using System.Runtime.CompilerServices;

namespace NorvaEngine.Tests
{
    public static class TestNative
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyNow(Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Component AddScript(GameObject gameObject, Type type);
    }
}
