// A colour or depth buffer of a render target: the engine writes the buffer's
// native pointer into the second word.
namespace NorvaEngine
{
    public struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal System.IntPtr m_BufferPtr;
    }
}
