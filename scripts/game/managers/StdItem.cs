// An item in its least form: its id, its kind and when it runs out, what the
// user record's timed slots read of it.
using System;

public class StdItem
{
    public string id = "";
    public int kind;
    public DateTime expiry;

    public int GetKind() { return kind; }
}
