// A colour key of a Gradient: its colour (alpha unused) at a time in 0..1.
namespace NorvaEngine
{
    public struct GradientColorKey
    {
        public Color color;
        public float time;

        public GradientColorKey(Color col, float time)
        {
            color = col;
            this.time = time;
        }
    }
}
