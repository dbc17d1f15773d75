// Managed callers of native internal calls that raise exceptions, and of the text asset accessors.
using System;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace HostTests
{
    public static class RaiseProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Raise(int kind, string message);

        // "namespace.class|message" of what the native side raised, or "none".
        public static string Catch(int kind, string message)
        {
            try
            {
                Raise(kind, message);
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "|" + e.Message;
            }
        }
    }

    public static class TextAssetProbe
    {
        public static string Text(NorvaEngine.TextAsset asset) { return asset.text; }
        public static byte[] Bytes(NorvaEngine.TextAsset asset) { return asset.bytes; }
        public static int InstanceID(NorvaEngine.Object o) { return o.GetInstanceID(); }
        // The engine sets the cached address only when it wraps a live native object.
        public static bool HasNative(NorvaEngine.Object o)
        {
            FieldInfo cached = typeof(NorvaEngine.Object).GetField("m_CachedPtr", BindingFlags.NonPublic | BindingFlags.Instance);
            return (IntPtr)cached.GetValue(o) != IntPtr.Zero;
        }
    }

    public static class CatcherProbe
    {
        // How often the engine's exception catcher is subscribed to this domain's
        // unhandled-exception event.
        public static int Subscriptions()
        {
            FieldInfo field = typeof(AppDomain).GetField("UnhandledException", BindingFlags.NonPublic | BindingFlags.Instance);
            Delegate handlers = (Delegate)field.GetValue(AppDomain.CurrentDomain);
            int count = 0;
            if (handlers != null)
            {
                foreach (Delegate handler in handlers.GetInvocationList())
                {
                    if (handler.Method.DeclaringType.FullName == "NorvaEngine.UnhandledExceptionHandler")
                        count++;
                }
            }
            return count;
        }
    }
}
