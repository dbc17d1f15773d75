// A marker holding a hint text for the member.
namespace NorvaEngine
{
    public sealed class HintMarkerAttribute : MarkerAttribute
    {
        public readonly string hint;

        public HintMarkerAttribute(string hint) { this.hint = hint; }
    }
}
