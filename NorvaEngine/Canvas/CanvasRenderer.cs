// The per-element component that holds an element's vertices, colour and
// material for the canvas to batch.
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class CanvasRenderer : Component
    {
        // Indices of a batch are 16-bit.
        const ushort kMaxVertices = 65535;
        const string kTooManyVertices = "Number of vertices set exceeds {0}. Only {0} vertices are supported per CanvasRenderer; the renderer is left without vertices.";

        public void SetColor(Color color) { INTERNAL_CALL_SetColor(this, ref color); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetColor(CanvasRenderer self, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetAlpha();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAlpha(float alpha);

        public extern bool isMask { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetMaterial(Material material, Texture texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Material GetMaterial();

        public void SetVertices(List<UIVertex> vertices)
        {
            if (vertices.Count > kMaxVertices)
            {
                Debug.LogWarning(StringFormatter.Format(kTooManyVertices, kMaxVertices), this);
                vertices.Clear();
            }
            SetVerticesInternal(vertices);
        }

        public void SetVertices(UIVertex[] vertices, int size)
        {
            if (size > kMaxVertices)
            {
                Debug.LogWarning(StringFormatter.Format(kTooManyVertices, kMaxVertices), this);
                size = 0;
            }
            SetVerticesInternalArray(vertices, size);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetVerticesInternal(List<UIVertex> vertices);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetVerticesInternalArray(UIVertex[] vertices, int size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();

        public extern int relativeDepth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int absoluteDepth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
