// The native steps that call the scripts back by name, run on request, and the
// renderer state the managed API does not show.
using System.Runtime.CompilerServices;

namespace NorvaEngine.Tests
{
    public static class CanvasHost
    {
        // The frame's will-render step.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SendWillRenderCanvases();

        // The rect transform's awake, which ends in its reapply call.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AwakeFromLoad(RectTransform rect);

        // The number of vertices the renderer holds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int VertexCount(CanvasRenderer renderer);
    }
}
