// Test stand-in for the engine module's handle class: the two wrapper fields in order.
namespace NorvaEngine
{
    public class Object
    {
        private int m_InstanceID;
        private System.IntPtr m_CachedPtr;

        public int GetInstanceID() { return m_InstanceID; }
        public bool HasNativeObject { get { return m_CachedPtr != System.IntPtr.Zero; } }
    }
}
