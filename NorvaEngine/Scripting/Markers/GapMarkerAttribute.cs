// A marker holding the space left before the member.
namespace NorvaEngine
{
    public sealed class GapMarkerAttribute : MarkerAttribute
    {
        public readonly float gap;

        public GapMarkerAttribute(float gap) { this.gap = gap; }
    }
}
