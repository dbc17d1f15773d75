// A marker holding a heading text shown above the member.
namespace NorvaEngine
{
    public sealed class HeadingMarkerAttribute : MarkerAttribute
    {
        public readonly string heading;

        public HeadingMarkerAttribute(string heading) { this.heading = heading; }
    }
}
