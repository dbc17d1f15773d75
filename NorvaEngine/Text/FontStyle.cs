// Style bits of a font request: bold and italic may be combined.
namespace NorvaEngine
{
    public enum FontStyle
    {
        Normal = 0,
        Bold = 1,
        Italic = 2,
        BoldAndItalic = 3,
    }
}
