// The one screen overlay the fade operations tint: a game object with a GUI
// texture, created grey and transparent, kept until it is destroyed.
using NorvaEngine;

public partial class Tween
{
    static readonly Color OverlayTint = new Color(0.5f, 0.5f, 0.5f, 0f);

    // Null, and nothing changes, while an overlay exists.
    public static GameObject AddFadeOverlay(Texture texture, int depth) { return MakeFadeOverlay(texture, false, depth); }

    public static GameObject AddFadeOverlay(Texture texture) { return MakeFadeOverlay(texture, false, TweenDefaults.fadeOverlayDepth); }

    // A black texture of the screen's size, made only when the overlay is.
    public static GameObject AddFadeOverlay() { return MakeFadeOverlay(null, true, TweenDefaults.fadeOverlayDepth); }

    static GameObject MakeFadeOverlay(Texture texture, bool solidBlack, int depth)
    {
        if (FadeOverlay)
            return null;
        FadeOverlay = new GameObject(TweenTexts.FadeOverlayName);
        FadeOverlay.transform.position = new Vector3(0.5f, 0.5f, (float)depth);
        FadeOverlay.AddComponent("GUITexture");
        GUITexture overlay = FadeOverlay.guiTexture;
        overlay.texture = solidBlack ? MakeSolidScreenTexture(Color.black) : texture;
        overlay.color = OverlayTint;
        return FadeOverlay;
    }

    public static void SetFadeOverlayDepth(int depth)
    {
        if (!FadeOverlay)
            return;
        Transform placed = FadeOverlay.transform;
        Vector3 position = placed.position;
        placed.position = new Vector3(position.x, position.y, (float)depth);
    }

    public static void SetFadeOverlayTexture(Texture texture)
    {
        if (FadeOverlay)
            FadeOverlay.guiTexture.texture = texture;
    }

    // The texture stays: no operation here destroys it.
    public static void RemoveFadeOverlay()
    {
        if (FadeOverlay)
            Destroy(FadeOverlay);
    }

    public static Texture2D MakeSolidScreenTexture(Color color)
    {
        int width = Screen.width, height = Screen.height;
        Texture2D texture = new Texture2D(width, height, TextureFormat.ARGB32, false);
        Color[] pixels = new Color[width * height];
        for (int i = 0; i < pixels.Length; i++)
            pixels[i] = color;
        texture.SetPixels(pixels);
        texture.Apply();
        return texture;
    }
}
