// A marker holding the fewest and most lines a text member shows (3 and 3 unless given).
namespace NorvaEngine
{
    public sealed class LineRangeMarkerAttribute : MarkerAttribute
    {
        public readonly int minLines;
        public readonly int maxLines;

        public LineRangeMarkerAttribute()
        {
            minLines = 3;
            maxLines = 3;
        }

        public LineRangeMarkerAttribute(int minLines, int maxLines)
        {
            this.minLines = minLines;
            this.maxLines = maxLines;
        }
    }
}
