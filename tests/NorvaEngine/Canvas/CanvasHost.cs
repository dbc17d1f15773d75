// The native steps that call the scripts back by name, run on request.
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
    }
}
