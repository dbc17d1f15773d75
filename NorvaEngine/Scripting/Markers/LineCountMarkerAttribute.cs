// A marker holding how many lines a text member shows (3 unless given).
namespace NorvaEngine
{
    public sealed class LineCountMarkerAttribute : MarkerAttribute
    {
        public readonly int lines;

        public LineCountMarkerAttribute() { lines = 3; }

        public LineCountMarkerAttribute(int lines) { this.lines = lines; }
    }
}
