// A marker without values.
namespace NorvaEngine
{
    public sealed class PlainMarkerAttribute : MarkerAttribute
    {
        public PlainMarkerAttribute() {}
    }
}
