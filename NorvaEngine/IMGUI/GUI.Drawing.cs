// Texture drawing from OnGUI: placed by scale mode, blended through the clip
// material or copied through the blit material, tinted by GUI.color.
using System.Runtime.CompilerServices;

namespace NorvaEngine
{
    public partial class GUI
    {
        public static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();

        public static void DrawTexture(Rect position, Texture image) { DrawTexture(position, image, TextureScaleMode.StretchToFill, true, 0); }

        public static void DrawTexture(Rect position, Texture image, TextureScaleMode scaleMode) { DrawTexture(position, image, scaleMode, true, 0); }

        public static void DrawTexture(Rect position, Texture image, TextureScaleMode scaleMode, bool alphaBlend) { DrawTexture(position, image, scaleMode, alphaBlend, 0); }

        public static void DrawTexture(Rect position, Texture image, TextureScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            if (image == null)
            {
                Debug.LogWarning("null texture passed to GUI.DrawTexture");
                return;
            }
            if (imageAspect == 0)
                imageAspect = (float)image.width / (float)image.height;
            Rect screenRect = new Rect();
            Rect sourceRect = new Rect();
            if (!ComputeScaledTextureRects(position, scaleMode, imageAspect, ref screenRect, ref sourceRect))
                return;
            Graphics.DrawTexture(screenRect, image, sourceRect, 0, 0, 0, 0, color, alphaBlend ? blendMaterial : blitMaterial);
        }

        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords) { DrawTextureWithTexCoords(position, image, texCoords, true); }

        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            Graphics.DrawTexture(position, image, texCoords, 0, 0, 0, 0, color, alphaBlend ? blendMaterial : blitMaterial);
        }
    }
}
