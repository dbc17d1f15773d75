// One camera of the device as the camera texture's device list describes it.
namespace NorvaEngine
{
    public struct WebCamDevice
    {
#pragma warning disable 649
        // Written by the native side at the offsets Mono gives them.
        string m_Name;
        int m_Flags;
#pragma warning restore 649

        public string name { get { return m_Name; } }
        public bool isFrontFacing { get { return (m_Flags & 1) == 1; } }
    }
}
