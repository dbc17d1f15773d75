// Draws the interactive cloth of its game object.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public class ClothRenderer : Renderer
    {
        // When true, the cloth is suspended while the renderer is not visible.
        public extern bool pauseWhenNotVisible { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
