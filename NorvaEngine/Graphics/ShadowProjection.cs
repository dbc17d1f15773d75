// How directional light shadows are fitted to the view.
namespace NorvaEngine
{
    public enum ShadowProjection
    {
        CloseFit = 0,
        StableFit = 1,
    }
}
