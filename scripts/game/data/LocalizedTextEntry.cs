// One text of the text table: its key and its display text (null when the
// element had no such attribute).
public class LocalizedTextEntry
{
    public string key;
    public string text;
}
