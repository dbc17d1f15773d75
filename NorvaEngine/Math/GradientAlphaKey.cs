// An alpha key of a Gradient: its alpha at a time in 0..1.
namespace NorvaEngine
{
    public struct GradientAlphaKey
    {
        public float alpha;
        public float time;

        public GradientAlphaKey(float alpha, float time)
        {
            this.alpha = alpha;
            this.time = time;
        }
    }
}
