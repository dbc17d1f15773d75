// Texture coordinates, padding and minimum size of sprites, for laying them out.
using System.Runtime.CompilerServices;

namespace NorvaEngine.Sprites
{
    public sealed partial class DataUtility
    {
        // (x min, y min, x max, y max) of the area inside the border.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetInnerUV(Sprite sprite);

        // (x min, y min, x max, y max) of the whole sprite.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetOuterUV(Sprite sprite);

        // Pixels trimmed off the left, bottom, right and top.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetPadding(Sprite sprite);

        // (left + right, bottom + top) of the border.
        public static Vector2 GetMinSize(Sprite sprite)
        {
            Vector2 value = Vector2.zero;
            Internal_GetMinSize(sprite, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetMinSize(Sprite sprite, out Vector2 output);
    }
}
