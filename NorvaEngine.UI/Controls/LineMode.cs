namespace NorvaEngine.UI
{
    // One line; several lines where return ends editing; several lines where return breaks the line.
    public enum LineMode
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    }
}
