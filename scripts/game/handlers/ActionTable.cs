// A handler's table from a reply text (an action name or an error code) to its
// case, created on first use. Two replies that create it together build equal
// tables; the last one stored is kept.
using System.Collections.Generic;

public sealed class ActionTable
{
    readonly object[] entries;
    Dictionary<string, int> table;

    // Pairs of text and case number.
    public ActionTable(params object[] entries) { this.entries = entries; }

    public bool TryGet(string text, out int value)
    {
        value = -1;
        if (text == null)
            return false;
        Dictionary<string, int> built = table;
        if (built == null)
        {
            built = new Dictionary<string, int>(entries.Length / 2);
            for (int i = 0; i < entries.Length; i += 2)
                built[(string)entries[i]] = (int)entries[i + 1];
            table = built;
        }
        return built.TryGetValue(text, out value);
    }
}
