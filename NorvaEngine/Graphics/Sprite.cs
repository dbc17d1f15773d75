// The script handle of a sprite: a rectangle of a texture with a pivot, a
// pixels-per-unit scale, a border and a mesh made when it is created.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Sprite : Object
    {
        // Null for a null texture; a rectangle outside the texture raises ArgumentException.
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude, SpriteMeshType meshType, Vector4 border)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, extrude, meshType, ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude, SpriteMeshType meshType)
        {
            Vector4 border = Vector4.zero;
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, extrude, meshType, ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude)
        {
            Vector4 border = Vector4.zero;
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, extrude, SpriteMeshType.Tight, ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
        {
            Vector4 border = Vector4.zero;
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, 0, SpriteMeshType.Tight, ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot)
        {
            Vector4 border = Vector4.zero;
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, 100f, 0, SpriteMeshType.Tight, ref border);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Sprite INTERNAL_CALL_Create(Texture2D texture, ref Rect rect, ref Vector2 pivot, float pixelsPerUnit, uint extrude, SpriteMeshType meshType, ref Vector4 border);
    }
}
