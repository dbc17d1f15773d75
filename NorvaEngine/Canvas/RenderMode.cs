// Where a canvas draws: over the screen, in front of its camera, or in the scene.
namespace NorvaEngine
{
    public enum RenderMode
    {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2,
    }
}
