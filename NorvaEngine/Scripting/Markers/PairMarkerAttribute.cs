// A marker holding two values for the tooling.
namespace NorvaEngine
{
    public sealed class PairMarkerAttribute : MarkerAttribute
    {
        public readonly object first;
        public readonly object second;

        public PairMarkerAttribute(object first, object second)
        {
            this.first = first;
            this.second = second;
        }
    }
}
