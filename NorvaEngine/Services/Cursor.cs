// The pointer's image: a texture with its hot spot; no texture restores the default.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public sealed class Cursor
    {
        public static void SetCursor(Texture2D texture, CursorMode cursorMode) { SetCursor(texture, Vector2.zero, cursorMode); }

        public static void SetCursor(Texture2D texture, Vector2 hotspot, CursorMode cursorMode) { INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetCursor(Texture2D texture, ref Vector2 hotspot, CursorMode cursorMode);
    }
}
