// Test stand-in for the engine module's handle class: the two wrapper fields in order.
namespace NorvaEngine
{
    public class Object
    {
        // Set by the engine when it wraps a native object.
#pragma warning disable 0649
        private int m_InstanceID;
        private System.IntPtr m_CachedPtr;
#pragma warning restore 0649

        public int GetInstanceID() { return m_InstanceID; }
        public bool HasNativeObject { get { return m_CachedPtr != System.IntPtr.Zero; } }
    }
}
