// One level of a LOD group: the screen-relative height from which it is used
// and the renderers that draw it.
namespace NorvaEngine
{
    public struct LOD
    {
        public float screenRelativeHeight;
        public Renderer[] renderers;

        public LOD(float screenRelativeHeight, Renderer[] renderers)
        {
            this.screenRelativeHeight = screenRelativeHeight;
            this.renderers = renderers;
        }
    }
}
