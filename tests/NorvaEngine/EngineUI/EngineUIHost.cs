// The host's calls: frames through the player loop, input set on the input
// layer between frames, a dynamic font, and the vertices a canvas renderer holds.
using System.Runtime.CompilerServices;

namespace NorvaEngine.Tests
{
    public static class EngineUIHost
    {
        // The stepped clock's nominal frame, exact in binary.
        public const float kFrame = 0.125f;
        // The world's screen, in pixels.
        public const float kScreenWidth = 640f, kScreenHeight = 960f;

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Step(float deltaTime);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetScreen(float width, float height);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetMouse(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetKey(int key, int down);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetMouseButton(int button, int down);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Touch(int finger, int phase, float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ResetInput();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Font DynamicFont();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int VertexCount(CanvasRenderer renderer);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CopyVertices(CanvasRenderer renderer, UIVertex[] into);

        public static void Step() { Step(kFrame); }

        public static UIVertex[] Vertices(CanvasRenderer renderer)
        {
            UIVertex[] vertices = new UIVertex[VertexCount(renderer)];
            CopyVertices(renderer, vertices);
            return vertices;
        }
    }
}
