// How a TextGenerator lays a text out. Two settings are equal when they lay out
// alike: colours as bytes, sizes exactly, spacing and placement approximately;
// generateOutOfBounds takes no part.
namespace NorvaEngine
{
    public struct TextGenerationSettings
    {
        public Font font;
        public Color color;
        public int fontSize;
        public float lineSpacing;
        public bool richText;
        public FontStyle fontStyle;
        public TextAnchor textAnchor;
        public bool resizeTextForBestFit;
        public int resizeTextMinSize;
        public int resizeTextMaxSize;
        public bool updateBounds;
        public int verticalOverflow;
        public int horizontalOverflow;
        public Vector2 generationExtents;
        public Vector2 pivot;
        public bool generateOutOfBounds;

        static bool SameColor(Color left, Color right)
        {
            Color32 a = left;
            Color32 b = right;
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }

        static bool SameVector(Vector2 left, Vector2 right)
        {
            return Mathf.Approximately(left.x, right.x) && Mathf.Approximately(left.y, right.y);
        }

        // The same font object is equal to itself alive or destroyed, so only
        // two different references ask the engine.
        static bool SameFont(Font left, Font right)
        {
            if (ReferenceEquals(left, right))
                return true;
            return left == right;
        }

        public bool Equals(TextGenerationSettings other)
        {
            return SameColor(color, other.color)
                && fontSize == other.fontSize
                && resizeTextMinSize == other.resizeTextMinSize
                && resizeTextMaxSize == other.resizeTextMaxSize
                && Mathf.Approximately(lineSpacing, other.lineSpacing)
                && fontStyle == other.fontStyle
                && richText == other.richText
                && textAnchor == other.textAnchor
                && resizeTextForBestFit == other.resizeTextForBestFit
                && updateBounds == other.updateBounds
                && horizontalOverflow == other.horizontalOverflow
                && verticalOverflow == other.verticalOverflow
                && SameVector(generationExtents, other.generationExtents)
                && SameVector(pivot, other.pivot)
                && SameFont(font, other.font);
        }
    }
}
