// A marker holding the range a number member may take.
namespace NorvaEngine
{
    public sealed class LimitsMarkerAttribute : MarkerAttribute
    {
        public readonly float min;
        public readonly float max;

        public LimitsMarkerAttribute(float min, float max)
        {
            this.min = min;
            this.max = max;
        }
    }
}
