// Whether an animator keeps writing its pose while none of its renderers is seen.
namespace NorvaEngine
{
    public enum AnimatorCullingMode
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
    }
}
