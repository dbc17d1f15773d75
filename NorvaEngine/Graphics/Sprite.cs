// The script handle of a sprite: a rectangle of a texture with a pivot, a
// pixels-per-unit scale, a border and a mesh made when it is created.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed partial class Sprite : Object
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

        public extern Bounds bounds { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // In pixels of the source texture.
        public extern Rect rect { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern float pixelsPerUnit { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The atlas when the sprite is packed.
        public extern Texture2D texture { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Raises for a sprite packed tightly.
        public extern Rect textureRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Vector2 textureRectOffset
        {
            get
            {
                Vector2 value = Vector2.zero;
                Internal_GetTextureRectOffset(this, out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTextureRectOffset(Sprite sprite, out Vector2 output);

        public extern bool packed { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Both raise for a sprite that is not packed.
        public extern SpritePackingMode packingMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SpritePackingRotation packingRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Left, bottom, right and top insets in pixels.
        public extern Vector4 border { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
