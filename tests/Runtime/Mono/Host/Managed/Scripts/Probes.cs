// Managed callers of native internal calls that raise exceptions, and of the text asset accessors.
using System;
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
        public static bool HasNative(NorvaEngine.Object o) { return o.HasNativeObject; }
    }
}
