// One entry of a text log: its text and, after a rebuild, its display lines.
public class UITextLogEntry
{
    public string text;
    public string[] lines;
}
